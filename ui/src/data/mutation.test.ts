import { createStore } from "jotai";
import { queryClientAtom } from "jotai-tanstack-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeHost } from "@/shell/fakeHost";
import { NativeRefusal, serveRpc } from "@/test/rpcHost";
import { recordMutationAtom } from "./mutation";
import { createQueryClient } from "./queryClient";
import { RpcError } from "./rpcError";

const host = () => window.__QUORVEL__ as FakeHost;

function setup(switchHandler: (input: unknown) => unknown) {
  const requests = serveRpc(host(), { "settings.switch_account": switchHandler });
  const client = createQueryClient();
  const store = createStore();
  store.set(queryClientAtom, client);
  const mutationAtom = recordMutationAtom({
    procedure: "settings.switch_account",
    event: "Account Switched",
    failureText: "Account switch failed:",
    refetch: [["settings.get_accounts"]],
  });
  const unmount = store.sub(mutationAtom, () => {});
  return { requests, client, store, mutationAtom, unmount };
}

const tracked = () => host().calls.filter((c) => c.cmd === "plugin:mixpanel|track").map((c) => c.args);

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  delete window.Sentry;
  vi.restoreAllMocks();
});

describe("record mutations", () => {
  it("records its event once, returns the result and reads again what it names", async () => {
    const { client, store, mutationAtom, unmount } = setup(() => ({ success: true, message: "ok" }));
    const refetch = vi.spyOn(client, "invalidateQueries");
    const result = await store.get(mutationAtom).mutateAsync({ account_id: "a1" });
    expect(result).toEqual({ success: true, message: "ok" });
    expect(tracked()).toEqual([{ eventName: "Account Switched", properties: {} }]);
    expect(refetch.mock.calls.map(([filters]) => filters?.queryKey)).toEqual([["settings.get_accounts"]]);
    unmount();
  });

  it("is tried once on failure, records nothing, logs its text and reports to the crash reporter", async () => {
    const captureException = vi.fn();
    window.Sentry = { captureException };
    const handler = vi.fn(() => {
      throw new NativeRefusal(404, "Account with id 'a1' not found");
    });
    const { requests, store, mutationAtom, unmount } = setup(handler);
    const failure = await store
      .get(mutationAtom)
      .mutateAsync({ account_id: "a1" })
      .catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(RpcError);
    expect(requests).toHaveLength(1);
    expect(tracked()).toEqual([]);
    expect(consoleError).toHaveBeenCalledWith("Account switch failed:", "RpcError 404: Account with id 'a1' not found");
    expect(captureException).toHaveBeenCalledWith(failure);
    unmount();
  });

  it("succeeds although the analytics command fails", async () => {
    host().handle("plugin:mixpanel|track", () => {
      throw "plugin:mixpanel|track failed";
    });
    const { store, mutationAtom, unmount } = setup(() => ({ success: true, message: "ok" }));
    await expect(store.get(mutationAtom).mutateAsync({ account_id: "a1" })).resolves.toMatchObject({ success: true });
    expect(consoleError).not.toHaveBeenCalled();
    unmount();
    host().handle("plugin:mixpanel|track", () => null);
  });
});
