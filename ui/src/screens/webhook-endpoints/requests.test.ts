import { describe, expect, it } from "vitest";
import type { UpdateWebhookEndpointRequestDto, WebhookEndpointResponse } from "@/bindings";
import { createEndpointRequest, editFormValues, updateEndpointRequest } from "./requests";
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
});
