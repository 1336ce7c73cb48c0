import { describe, expect, it } from "vitest";
import { formStartValues, toggleSubscription, webhookEndpointSchema } from "./schema";

describe("endpoint form schema", () => {
  it.each([
    ["https://hooks.example.com/webhooks", true],
    ["mailto:ops@example.com", true],
    ["ftp://files.example.com/drop", true],
    ["hooks.example.com", false],
    ["", false],
    ["/webhooks", false],
  ])("URL %j is valid: %s", (url, valid) => {
    const result = webhookEndpointSchema.safeParse({ url });
    expect(result.success).toBe(valid);
    if (!result.success) expect(result.error.issues.map((i) => i.message)).toEqual(["Please enter a valid URL"]);
  });

  it("keeps the URL as entered", () => {
    const parsed = webhookEndpointSchema.parse({ url: " https://example.com/x " });
    expect(parsed.url).toBe(" https://example.com/x ");
  });

  it("starts empty with ed25519, and given members replace it even when unset", () => {
    expect(formStartValues()).toEqual({ url: "", subscriptions: [], signature_algorithm: "ed25519" });
    expect(formStartValues({ url: "https://a.example", signature_algorithm: undefined })).toEqual({
      url: "https://a.example",
      subscriptions: [],
      signature_algorithm: undefined,
    });
  });
});

describe("subscription boxes", () => {
  it("keep the order in which they were ticked, the wildcard among them", () => {
    let list: string[] = [];
    for (const value of ["user.created", "*", "license.created"]) list = toggleSubscription(list, value, true);
    expect(list).toEqual(["user.created", "*", "license.created"]);
    list = toggleSubscription(list, "*", false);
    expect(list).toEqual(["user.created", "license.created"]);
    list = toggleSubscription(list, "*", true);
    expect(list).toEqual(["user.created", "license.created", "*"]);
  });

  it("tick a value once only and leave values without a box alone", () => {
    expect(toggleSubscription(["custom.kind", "user.created"], "user.created", true)).toEqual([
      "custom.kind",
      "user.created",
    ]);
    expect(toggleSubscription(["custom.kind"], "user.created", false)).toEqual(["custom.kind"]);
  });
});
