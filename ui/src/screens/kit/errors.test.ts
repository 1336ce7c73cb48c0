import { describe, expect, it, vi } from "vitest";
import { RpcError } from "@/data/rpcError";
import { ShellError } from "@/shell/host";
import { carriedMessage, consoleFailure, errorViewText, pageMessage } from "./errors";

const refusal = new RpcError(400, "Failed to create product: name has already been taken");

describe("failure texts", () => {
  it.each([
    ["a native refusal", refusal, "Failed to create product: name has already been taken"],
    ["an error of the page", new ShellError("plugin:event|emit not allowed"), "plugin:event|emit not allowed"],
    ["an error without message", new Error(""), "Fallback"],
    ["an object with response.data.message", { response: { data: { message: "from response" } } }, "from response"],
    ["an object with a message", { message: "plain" }, "plain"],
    ["an object with an empty message", { message: "" }, "Fallback"],
    ["a bare text", "boom", "Fallback"],
    ["nothing", undefined, "Fallback"],
  ])("a screen that shows carried messages shows %s as its message", (_name, failure, text) => {
    expect(carriedMessage(failure, "Fallback")).toBe(text);
  });

  it.each([
    ["a native refusal", refusal, "Failed to update policy"],
    ["an error of the page", new Error("the page broke"), "the page broke"],
    ["nothing", null, "Failed to update policy"],
  ])("a screen that trusts only the page's own messages shows %s as %s", (_name, failure, text) => {
    expect(pageMessage(failure, "Failed to update policy")).toBe(text);
  });

  it("an error view names the failure's message, or a general text", () => {
    expect(errorViewText(refusal)).toBe(refusal.message);
    expect(errorViewText(new RpcError(500, ""))).toBe("An unexpected error occurred");
  });
});

describe("console lines", () => {
  it("print a native refusal by its code and message, anything else as it is", () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    const error = new Error("drawn badly");
    consoleFailure("Failed to create product:", refusal);
    consoleFailure("Screen failed:", error);
    expect(consoleError.mock.calls).toEqual([
      ["Failed to create product:", "RpcError 400: Failed to create product: name has already been taken"],
      ["Screen failed:", error],
    ]);
    consoleError.mockRestore();
  });
});
