import { describe, expect, it } from "vitest";
import type { ProductResponse, UpdateProductRequestDto } from "@/bindings";
import { toCreateProductRequest, toUpdateProductRequest } from "./requests";
import { productToFormValues, type ProductFormResult, type ProductFormValues } from "./schema";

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

  const stored = {
    id: "p1", name: "My App", code: "app", distribution_strategy: "CUSTOM", url: "https://a.example",
    platforms: ["linux"], permissions: ["license.read"], metadata: { tier: 2 }, created: "", updated: "",
  } as ProductResponse;
  const opened = productToFormValues(stored);
  const update = (typed: Partial<ProductFormValues>) => toUpdateProductRequest({ ...opened, ...typed }, opened);

  it.each<[string, Partial<ProductFormValues>, UpdateProductRequestDto]>([
    ["an untouched form changes nothing: no permissions, no strategy the form cannot show", {}, {}],
    ["an emptied code, URL and metadata are cleared", { code: "", url: "", metadata: "" }, { code: null, url: null, metadata: null }],
    ["changed members go alone", { name: "My App 2", platforms: ["linux", "web"] }, { name: "My App 2", platforms: ["linux", "web"] }],
    ["metadata goes when its text changed", { metadata: '{"tier": 3}' }, { metadata: { tier: 3 } }],
    ["a code and URL of only blanks are cleared", { code: "  ", url: " " }, { code: null, url: null }],
  ])("an update: %s", (_name, typed, sent) => {
    expect(update(typed)).toEqual(sent);
  });
});
