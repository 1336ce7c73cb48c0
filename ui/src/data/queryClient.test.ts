import { focusManager, QueryObserver } from "@tanstack/react-query";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ShellUnavailableError } from "@/shell/host";
import { createQueryClient, retryDelay } from "./queryClient";
import { RpcError } from "./rpcError";

afterEach(() => {
  vi.useRealTimers();
});

function observe(queryFn: () => Promise<unknown>) {
  const client = createQueryClient();
  const observer = new QueryObserver(client, { queryKey: ["settings.get_accounts"], queryFn });
  const unsubscribe = observer.subscribe(() => {});
  return { client, observer, unsubscribe };
}

describe("query cache", () => {
  it("tries a failing query four times, 1, 2 and 4 seconds apart, then ends in error", async () => {
    vi.useFakeTimers();
    const queryFn = vi.fn(() => Promise.reject(new RpcError(500, "store unreadable")));
    const { observer, unsubscribe } = observe(queryFn);
    await vi.advanceTimersByTimeAsync(0);
    expect(queryFn).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(999);
    expect(queryFn).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(queryFn).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(2000);
    expect(queryFn).toHaveBeenCalledTimes(3);
    expect(observer.getCurrentResult().isError).toBe(false);
    await vi.advanceTimersByTimeAsync(4000);
    expect(queryFn).toHaveBeenCalledTimes(4);
    expect(observer.getCurrentResult().error).toMatchObject({ code: 500, message: "store unreadable" });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(queryFn).toHaveBeenCalledTimes(4);
    unsubscribe();
  });

  it.each([
    [401, 1],
    [400, 1],
    [403, 1],
    [404, 1],
    [409, 1],
    [429, 4],
    [500, 4],
  ])("tries a query refused with %i %i time(s) in all", async (code, attempts) => {
    vi.useFakeTimers();
    const queryFn = vi.fn(() => Promise.reject(new RpcError(code, "refused")));
    const { observer, unsubscribe } = observe(queryFn);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(queryFn).toHaveBeenCalledTimes(attempts);
    expect(observer.getCurrentResult().error).toMatchObject({ code, message: "refused" });
    unsubscribe();
  });

  it("keeps retrying a failure raised in the page, such as a lost transport", async () => {
    vi.useFakeTimers();
    const queryFn = vi.fn(() => Promise.reject(new Error("emit failed")));
    const { unsubscribe } = observe(queryFn);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(queryFn).toHaveBeenCalledTimes(4);
    unsubscribe();
  });

  it("does not retry when there is no shell to answer", async () => {
    vi.useFakeTimers();
    const queryFn = vi.fn(() => Promise.reject(new ShellUnavailableError()));
    const { observer, unsubscribe } = observe(queryFn);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(queryFn).toHaveBeenCalledTimes(1);
    expect(observer.getCurrentResult().isError).toBe(true);
    unsubscribe();
  });

  it.each([
    [0, 1000],
    [1, 2000],
    [2, 4000],
    [5, 30_000],
    [10, 30_000],
  ])("waits %i failures -> %i ms", (failures, ms) => {
    expect(retryDelay(failures)).toBe(ms);
  });

  it.each<[string, number, unknown, number]>([
    ["a wait longer than the doubling", 0, new RpcError(429, "slow down", 4), 4000],
    ["a wait beyond the 30 s cap", 5, new RpcError(429, "slow down", 90), 90_000],
    ["a wait shorter than the doubling", 2, new RpcError(429, "slow down", 1), 4000],
    ["a fraction of a second", 0, new RpcError(429, "slow down", 1.5), 1500],
    ["no wait named", 1, new RpcError(429, "slow down"), 2000],
    ["a failure raised in the page", 0, new Error("emit failed"), 1000],
  ])("never asks again sooner than the service said: %s", (_name, failures, failure, ms) => {
    expect(retryDelay(failures, failure)).toBe(ms);
  });

  it("asks a rate-limited query again only after the service's Retry-After", async () => {
    vi.useFakeTimers();
    const queryFn = vi.fn(() => Promise.reject(new RpcError(429, "Too many requests", 4)));
    const { unsubscribe } = observe(queryFn);
    await vi.advanceTimersByTimeAsync(0);
    expect(queryFn).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(3999);
    expect(queryFn).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(queryFn).toHaveBeenCalledTimes(2);
    unsubscribe();
  });

  it("counts a result stale at once, refetches on a new viewer and not on focus", async () => {
    const queryFn = vi.fn(() => Promise.resolve(["a"]));
    const { client, observer, unsubscribe } = observe(queryFn);
    await vi.waitFor(() => expect(observer.getCurrentResult().data).toEqual(["a"]), { timeout: 10_000 });
    expect(observer.getCurrentResult().isStale).toBe(true);

    focusManager.setFocused(false);
    focusManager.setFocused(true);
    await Promise.resolve();
    expect(queryFn).toHaveBeenCalledTimes(1);

    const second = new QueryObserver(client, { queryKey: ["settings.get_accounts"], queryFn });
    const unsubscribeSecond = second.subscribe(() => {});
    await vi.waitFor(() => expect(queryFn).toHaveBeenCalledTimes(2), { timeout: 10_000 });
    unsubscribeSecond();
    unsubscribe();
    focusManager.setFocused(undefined);
  });

  it("keeps an unused result for 5 minutes and then drops it", async () => {
    vi.useFakeTimers();
    const { client, unsubscribe } = observe(() => Promise.resolve(["a"]));
    await vi.advanceTimersByTimeAsync(0);
    unsubscribe();
    await vi.advanceTimersByTimeAsync(5 * 60 * 1000 - 1);
    expect(client.getQueryData(["settings.get_accounts"])).toEqual(["a"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(client.getQueryData(["settings.get_accounts"])).toBeUndefined();
  });
});
