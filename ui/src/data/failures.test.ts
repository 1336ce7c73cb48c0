import { afterEach, describe, expect, it, vi } from "vitest";
import { reportMutationFailure } from "./failures";
import { RpcError } from "./rpcError";

afterEach(() => {
  vi.restoreAllMocks();
});

describe("reportMutationFailure", () => {
  const raised = new Error("page fault");
  it.each([
    ["a native refusal reads as its code and message", new RpcError(409, "Conflict: already exists"), "RpcError 409: Conflict: already exists"],
    ["a failure raised in the page stays itself", raised, raised],
    ["anything else stays itself", "plain text", "plain text"],
  ])("%s", (_name, failure, printed) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    reportMutationFailure("Failed to create license:", failure);
    expect(error).toHaveBeenCalledWith("Failed to create license:", printed);
  });
});
