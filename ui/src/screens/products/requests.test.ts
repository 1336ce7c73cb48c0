import { describe, expect, it } from "vitest";
import type { ProductResponse } from "@/bindings";
import { toCreateProductRequest, toUpdateProductRequest } from "./requests";
import type { ProductFormResult } from "./schema";

const values: ProductFormResult = {
  name: "My App",
  code: "",
  distribution_strategy: "open",
  platforms: ["linux", "web"],
  url: "",
  permissions: [],
  metadata: null,
};
const now = Date.UTC(2025, 0, 5);

describe("product requests", () => {
  it("generates a code for an empty one when codes are supported, and sends none otherwise", () => {
    expect(toCreateProductRequest(values, true, now)).toEqual({
      name: "My App",
      code: `my-app-${now.toString(36)}`,
      distribution_strategy: "open",
      platforms: ["linux", "web"],
      url: null,
      permissions: [],
      metadata: null,
    });
    expect(toCreateProductRequest({ ...values, code: "mine" }, true).code).toBe("mine");
    expect(toCreateProductRequest({ ...values, code: "ignored" }, false).code).toBe("");
  });

  it.each([
    [null, null],
    [[], []],
    [["license.read"], ["license.read"]],
  ])("an update sends the product's permissions %j back as %j", (permissions, sent) => {
    const product = { id: "p1", permissions } as ProductResponse;
    const request = toUpdateProductRequest(
      { ...values, url: "https://example.com", metadata: { a: 1 } },
      { code: "", url: "" },
      product,
    );
    expect(request).toEqual({
      name: "My App",
      distribution_strategy: "open",
      platforms: ["linux", "web"],
      url: "https://example.com",
      permissions: sent,
      metadata: { a: 1 },
    });
  });

  it.each([
    ["untouched code and URL are not sent", { code: "app", url: "https://a.example" }, {}],
    ["an emptied code and URL are cleared", { code: "", url: "" }, { code: null, url: null }],
    ["changed ones are sent", { code: "app-2", url: "https://b.example" }, { code: "app-2", url: "https://b.example" }],
  ])("an update: %s", (_name, typed, sent) => {
    const product = { id: "p1", permissions: null } as ProductResponse;
    const request = toUpdateProductRequest({ ...values, ...typed }, { code: "app", url: "https://a.example" }, product);
    expect({ code: request.code, url: request.url }).toEqual({ code: undefined, url: undefined, ...sent });
    expect(Object.keys(request).filter((key) => key === "code" || key === "url")).toEqual(Object.keys(sent));
  });
});
