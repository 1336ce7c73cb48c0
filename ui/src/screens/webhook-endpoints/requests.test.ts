import { describe, expect, it } from "vitest";
import type { WebhookEndpointResponse } from "@/bindings";
import { createEndpointRequest, editFormValues, updateEndpointRequest } from "./requests";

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

  it("edit starts from the record and sends back what has no box or option untouched", () => {
    const values = editFormValues(endpoint);
    expect(values).toEqual({ url: endpoint.url, subscriptions: endpoint.subscriptions, signature_algorithm: "Ed25519" });
    expect(updateEndpointRequest(values)).toEqual({
      url: endpoint.url,
      subscriptions: ["license.created", "custom.kind"],
      signature_algorithm: "Ed25519",
    });
  });

  it("edit with every box cleared and the algorithm unset sends nulls", () => {
    const values = editFormValues({ ...endpoint, signature_algorithm: "" });
    expect(values.signature_algorithm).toBeUndefined();
    expect(updateEndpointRequest({ ...values, subscriptions: [] })).toEqual({
      url: endpoint.url,
      subscriptions: null,
      signature_algorithm: null,
    });
  });
});
