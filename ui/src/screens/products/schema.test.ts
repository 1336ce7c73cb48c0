import { afterEach, describe, expect, it, vi } from "vitest";
import type { ProductResponse } from "@/bindings";
import {
  generateProductCode,
  isValidUrl,
  productFormDefaults,
  productFormSchema,
  productToFormValues,
  readMetadata,
  slugify,
} from "./schema";

const firstMessage = (values: object) => {
  const result = productFormSchema.safeParse({ ...productFormDefaults(), ...values });
  return result.success ? null : result.error.issues[0].message;
};

afterEach(() => vi.useRealTimers());

describe("product form", () => {
  it.each([
    [{ name: "" }, "Product name is required"],
    [{ name: "A" }, "Product name must be at least 2 characters"],
    [{ name: " " }, "Product name is required"],
    [{ name: " \u00a0 " }, "Product name is required"],
    [{ name: " A" }, null],
    [{ name: "App", url: "example.com" }, "Please enter a valid URL"],
    [{ name: "App", url: "" }, null],
    [{ name: "App", url: "ftp://files.example.com" }, null],
  ])("%j gives %j", (values, message) => {
    expect(firstMessage(values)).toBe(message);
  });

  it.each([
    ["https://example.com", true],
    ["mailto:a@example.com", true],
    ["example.com", false],
    ["", false],
  ])("isValidUrl(%j) is %s", (text, valid) => {
    expect(isValidUrl(text)).toBe(valid);
  });

  it.each([
    ["", null],
    ["   ", null],
    ['{"a": 1}', null],
    ["{", "Metadata must be a JSON object"],
    ["[1, 2]", "Metadata must be a JSON object"],
    ["42", "Metadata must be a JSON object"],
    ["1.10", "Metadata must be a JSON object"],
    ["null", "Metadata must be a JSON object"],
  ])("metadata %j gives %j", (metadata, message) => {
    expect(firstMessage({ name: "App", metadata })).toBe(message);
  });

  it("reads accepted metadata as its object, numbers as written, and blank as none", () => {
    expect(readMetadata("  ")).toBeNull();
    expect(JSON.stringify(readMetadata('{"a": 1.10}'))).toBe('{"a":1.10}');
  });

  it.each([
    ["My Great App 2.0!", "my-great-app-20"],
    ["  Hello__World -- x ", "hello-world-x"],
    ["Café Olé", "caf-ol"],
    ["---", ""],
  ])("slugify(%j) is %j", (text, slug) => {
    expect(slugify(text)).toBe(slug);
  });

  it("generates a code from the name and the time in base 36", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2025-01-05T12:00:00Z"));
    const time = Date.now().toString(36);
    expect(time).toHaveLength(8);
    expect(generateProductCode("My Great App 2.0!")).toBe(`my-great-app-20-${time}`);
    expect(generateProductCode("")).toBe(`product-${time}`);
    expect(generateProductCode("   ")).toBe(`product-${time}`);
    expect(generateProductCode("!!!")).toBe(`product-${time}`);
    // The slug is cut at 20 characters and not trimmed again: a hyphen at the cut stays.
    expect(generateProductCode("abcdefghij abcdefgh xyz")).toBe(`abcdefghij-abcdefgh--${time}`);
  });

  it("starts the edit form from the product", () => {
    const product = {
      id: "p1",
      name: "App",
      code: null,
      distribution_strategy: null,
      url: null,
      platforms: null,
      permissions: null,
      metadata: { tier: "gold" },
      created: "",
      updated: "",
    } as ProductResponse;
    expect(productToFormValues(product)).toEqual({
      name: "App",
      code: "",
      distribution_strategy: "licensed",
      platforms: [],
      url: "",
      permissions: [],
      metadata: '{\n  "tier": "gold"\n}',
    });
  });
});
