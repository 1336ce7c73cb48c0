import { describe, expect, it } from "vitest";
import type { UpdateWebhookEndpointRequestDto, WebhookEndpointResponse } from "@/bindings";
import { createEndpointRequest, editedSubscriptions, editFormValues, updateEndpointRequest } from "./requests";
import type { WebhookEndpointFormValues } from "./schema";

const endpoint: WebhookEndpointResponse = {
  id: "we-1",
  url: "https://hooks.example.com/in",
  subscriptions: ["license.created", "custom.kind"],
  signature_algorithm: "Ed25519",
  created: "2026-01-05T15:07:09Z",
  updated: "2026-01-05T15:07:09Z",
  account_id: null,
  environment_id: null,
};

describe("endpoint requests", () => {
  it("create sends no subscriptions and no environment as null", () => {
    expect(createEndpointRequest({ url: "https://a.example ", subscriptions: [], signature_algorithm: undefined })).toEqual({
      url: "https://a.example ",
      subscriptions: null,
      signature_algorithm: null,
      environment_id: null,
    });
  });

  it("create sends the subscriptions in the order ticked", () => {
    expect(
      createEndpointRequest({
        url: "https://a.example",
        subscriptions: ["user.created", "*", "license.created"],
        signature_algorithm: "rsa-sha256",
      }),
    ).toEqual({
      url: "https://a.example",
      subscriptions: ["user.created", "*", "license.created"],
      signature_algorithm: "rsa-sha256",
      environment_id: null,
    });
  });

  it("edit starts from the record; untouched it sends nothing, what has no box or option included", () => {
    const values = editFormValues(endpoint);
    expect(values).toEqual({ url: endpoint.url, subscriptions: endpoint.subscriptions, signature_algorithm: "Ed25519" });
    expect(updateEndpointRequest(values, values)).toEqual({});
  });

  it.each<[string, Partial<WebhookEndpointFormValues>, UpdateWebhookEndpointRequestDto]>([
    ["a changed URL goes alone", { url: "https://b.example/in" }, { url: "https://b.example/in" }],
    ["a ticked box sends the whole list", { subscriptions: ["license.created", "custom.kind", "*"] }, { subscriptions: ["license.created", "custom.kind", "*"] }],
    ["a changed algorithm goes alone", { signature_algorithm: "rsa-sha256" }, { signature_algorithm: "rsa-sha256" }],
    ["an unset algorithm and an emptied list are no change (the form refuses the list)", { signature_algorithm: undefined, subscriptions: [] }, {}],
  ])("edit: %s", (_name, typed, sent) => {
    const opened = editFormValues(endpoint);
    expect(updateEndpointRequest({ ...opened, ...typed }, opened)).toEqual(sent);
  });

  describe("subscriptions kept as the service wrote them", () => {
    const stored = ["license.created", "license.usage.incremented", "machine.heartbeat.dead"];
    const opened = editFormValues({ ...endpoint, subscriptions: stored });

    it.each<[string, string[], UpdateWebhookEndpointRequestDto]>([
      ["a box unticked drops only that event, those without a box kept", ["license.usage.incremented", "machine.heartbeat.dead"], { subscriptions: ["license.usage.incremented", "machine.heartbeat.dead"] }],
      ["both boxed events unticked leave the one without a box", ["license.usage.incremented"], { subscriptions: ["license.usage.incremented"] }],
      ["a box unticked and ticked again is no change", ["license.usage.incremented", "machine.heartbeat.dead", "license.created"], {}],
      ["a new box goes at the end, the stored order kept", ["machine.heartbeat.dead", "license.created", "user.created", "license.usage.incremented"], { subscriptions: [...stored, "user.created"] }],
    ])("%s", (_name, ticked, sent) => {
      expect(updateEndpointRequest({ ...opened, subscriptions: ticked }, opened)).toEqual(sent);
    });

    it("orders what is left as stored, then what was ticked anew as ticked", () => {
      expect(editedSubscriptions(["c", "x", "a", "y"], ["a", "b", "c"])).toEqual(["a", "c", "x", "y"]);
      expect(editedSubscriptions(undefined, ["a"])).toEqual([]);
      expect(editedSubscriptions(["a"], undefined)).toEqual(["a"]);
    });
  });
});
