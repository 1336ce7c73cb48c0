import type { InfiniteData } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import { createStore, Provider } from "jotai";
import { queryClientAtom } from "jotai-tanstack-query";
import { createElement, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ListPoliciesRequestDto, PolicyResponse } from "@/bindings";
import { account, serveAccounts } from "@/test/nativeAccounts";
import { NativeRefusal } from "@/test/rpcHost";
import { host, pagedRows } from "@/test/screens";
import { activeAccountQueryAtom, switchAccountMutationAtom } from "./accounts";
import { allRecordsQueryAtom, readAllPages, PAGE_ATTEMPTS } from "./allRecords";
import { recordMutationAtom } from "./mutation";
import { createQueryClient } from "./queryClient";
import { queryKey } from "./queryKeys";
import { endlessListAtom, filtersAtom, flattenPages, nextPage, recordQueryAtom, useEndlessList } from "./records";
import { RpcError } from "./rpcError";

const policy = (n: number, prefix = "p") => ({ id: `${prefix}${n}`, name: `Policy ${n}` }) as PolicyResponse;
const many = (total: number, prefix = "p") => Array.from({ length: total }, (_, i) => policy(i + 1, prefix));

/** The service's refusal of a page number beyond 100, as the native side hands it on. */
const pastPage100 = new NativeRefusal(400, "Failed to fetch: API Error PARAMETER_INVALID: page number must be a number between 1 and 100 (got 101)");

/** A list procedure as the service pages: by number up to 100, by cursor beyond. */
function servicePages(all: () => { id: string }[]) {
  return (input: unknown) => {
    const { page_number } = (input ?? {}) as ListPoliciesRequestDto;
    if (page_number !== null && page_number > 100) throw pastPage100;
    return pagedRows(all())(input);
  };
}

const defaults: ListPoliciesRequestDto = { limit: 20, page_size: null, page_number: null, page_cursor: null, product_id: null };

/** Answers held back until the test lets them go. */
function gate() {
  let open: () => void = () => {};
  let opened = new Promise<void>((resolve) => (open = resolve));
  return {
    wait: () => opened,
    release: () => open(),
    close: () => {
      opened = new Promise<void>((resolve) => (open = resolve));
    },
  };
}

function setup(total: number, activeId: string | null = "acc-1", { retry = true } = {}) {
  const records = { "acc-1": many(total), "acc-2": many(3, "other-") } as Record<string, PolicyResponse[]>;
  const held = gate();
  const hold = { when: (_input: ListPoliciesRequestDto) => false };
  let failNext: NativeRefusal | null = null;
  const { requests, state } = serveAccounts(host(), [account("acc-1", "Main"), account("acc-2", "Other")], activeId, {
    // Answers for whichever account is active when it answers, as the native side does.
    "policy.list_policies": async (input) => {
      if (hold.when(input as ListPoliciesRequestDto)) await held.wait();
      if (failNext) {
        const failure = failNext;
        failNext = null;
        throw failure;
      }
      return servicePages(() => records[state.activeId ?? ""] ?? [])(input);
    },
    "policy.delete_policy": () => null,
  });
  const client = createQueryClient();
  if (!retry) client.setDefaultOptions({ queries: { ...client.getDefaultOptions().queries, retry: false } });
  const store = createStore();
  store.set(queryClientAtom, client);
  const filters = filtersAtom(defaults);
  const plain = recordQueryAtom({ procedure: "policy.list_policies", params: (get) => get(filters), placeholder: "empty-list" });
  const endless = endlessListAtom({
    procedure: "policy.list_policies",
    filtersAtom: filters,
    pageSize: (f) => f.limit,
    pageInput: (f, page_number, size) => ({ limit: size, page_size: size, page_number, page_cursor: null, product_id: f.product_id }),
  });
  const all = allRecordsQueryAtom({
    procedure: "policy.list_policies",
    pageInput: (page_number, page_size) => ({ limit: null, page_size, page_number, page_cursor: null, product_id: null }),
  });
  const remove = recordMutationAtom({ procedure: "policy.delete_policy", lists: ["policy.list_policies"] });
  const unsubs = [store.sub(activeAccountQueryAtom, () => {})];
  const watch = (a: Parameters<typeof store.sub>[0]) => unsubs.push(store.sub(a, () => {}));
  const listInputs = () =>
    requests.filter((r) => r.params.path === "policy.list_policies").map((r) => r.params.input as ListPoliciesRequestDto);
  const failOnce = (failure: NativeRefusal) => (failNext = failure);
  const switchTo = (id: string) => store.get(switchAccountMutationAtom).mutateAsync({ account_id: id });
  const cached = (key: unknown[]) => client.getQueryData(key);
  return {
    store, client, filters, plain, endless, all, remove, records, held, hold, watch, listInputs, failOnce, switchTo, cached,
    done: () => unsubs.forEach((u) => u()),
  };
}

let cleanup: (() => void) | undefined;
afterEach(() => {
  cleanup?.();
  cleanup = undefined;
  vi.useRealTimers();
});

describe("record queries", () => {
  it.each([
    [[policy(1), policy(2), policy(3)], 1, 3, { number: 2, cursor: "p3" }],
    [[policy(1), policy(2)], 1, 3, undefined],
    [[], 4, 20, undefined],
  ])("after a page of %j (page %i, size %i) the next page is %j", (rows, number, size, next) => {
    expect(nextPage(rows, { number, cursor: null }, size)).toEqual(next);
  });

  it("flattens loaded pages in page order", () => {
    expect(flattenPages({ pages: [[1, 2], [3]], pageParams: [1, 2] })).toEqual([1, 2, 3]);
    expect(flattenPages(undefined)).toEqual([]);
  });

  it("sends the filter record unchanged, keyed by account and filters", async () => {
    const s = setup(3);
    cleanup = s.done;
    s.watch(s.plain);
    await expect.poll(() => s.store.get(s.plain).data?.length).toBe(3);
    expect(s.listInputs()).toContainEqual(defaults);
    const keys = s.client
      .getQueryCache()
      .findAll({ queryKey: ["policy.list_policies"] })
      .filter((q) => q.state.data !== undefined)
      .map((q) => q.queryKey);
    expect(keys).toEqual([["policy.list_policies", "acc-1", defaults]]);
  });

  it("asks for the first page by number and the next after the last record, stops after a short one", async () => {
    const s = setup(25);
    cleanup = s.done;
    s.watch(s.endless);
    await expect.poll(() => s.store.get(s.endless).data?.pages.length).toBe(1);
    expect(s.store.get(s.endless).hasNextPage).toBe(true);
    await s.store.get(s.endless).fetchNextPage();
    await expect.poll(() => s.store.get(s.endless).hasNextPage).toBe(false);
    expect(flattenPages(s.store.get(s.endless).data).map((p) => p.id)).toEqual(many(25).map((p) => p.id));
    expect(s.listInputs()).toEqual([
      { limit: 20, page_size: 20, page_number: 1, page_cursor: null, product_id: null },
      { limit: 20, page_size: 20, page_number: null, page_cursor: "p20", product_id: null },
    ]);
  });

  it("reaches every record of a list longer than 100 pages, which the service numbers no further", async () => {
    const s = setup(2_010);
    cleanup = s.done;
    s.watch(s.endless);
    await expect.poll(() => s.store.get(s.endless).isSuccess).toBe(true);
    let result = s.store.get(s.endless);
    while (result.hasNextPage) {
      result = await result.fetchNextPage();
      expect(result.error).toBeNull();
    }
    const rows = flattenPages(result.data);
    expect(rows).toHaveLength(2_010);
    expect(new Set(rows.map((r) => r.id)).size).toBe(2_010);
    expect(s.store.get(s.endless).error).toBeNull();
  }, 60_000);

  it("a list of 19 never asks for page 2", async () => {
    const s = setup(19);
    cleanup = s.done;
    s.watch(s.endless);
    await expect.poll(() => s.store.get(s.endless).isSuccess).toBe(true);
    expect(s.store.get(s.endless).hasNextPage).toBe(false);
  });

  it("fetches nothing while no account is active", async () => {
    const s = setup(3, null);
    cleanup = s.done;
    s.watch(s.plain);
    await expect.poll(() => s.store.get(activeAccountQueryAtom).isSuccess).toBe(true);
    await new Promise((r) => setTimeout(r, 20));
    expect(s.listInputs()).toEqual([]);
    expect(s.store.get(s.plain).fetchStatus).toBe("idle");
  });

  it("holds an empty list, then the previous rows, while a new filter loads", async () => {
    const s = setup(3);
    cleanup = s.done;
    s.watch(s.plain);
    expect(s.store.get(s.plain).data).toEqual([]);
    await expect.poll(() => s.store.get(s.plain).data?.length).toBe(3);
    s.store.set(s.filters, { ...defaults, product_id: "prod-1" });
    expect(s.store.get(s.plain).data?.length).toBe(3);
    await expect.poll(() => s.listInputs()).toContainEqual({ ...defaults, product_id: "prod-1" });
  });
});

describe("a failed page of an endless list", () => {
  const busy = new NativeRefusal(500, "Failed to fetch policies: Unexpected API error: status=503");

  it("keeps the loaded rows beside the failure, and a retry lists the rest", async () => {
    const s = setup(45, "acc-1", { retry: false });
    cleanup = s.done;
    const wrapper = ({ children }: { children: ReactNode }) => createElement(Provider, { store: s.store }, children);
    const { result } = renderHook(() => useEndlessList(s.endless), { wrapper });
    await waitFor(() => expect(result.current.count).toBe(20));
    s.failOnce(busy);
    act(() => result.current.fetchNextPage());
    await waitFor(() => expect(result.current.nextPageError).toMatchObject({ code: 500 }));
    expect(result.current).toMatchObject({ count: 20, error: null, hasNextPage: true });
    // The end marker asking again does nothing while the failure stands; Retry does.
    act(() => result.current.fetchNextPage());
    expect(s.listInputs()).toHaveLength(2);
    act(() => result.current.retryNextPage());
    await waitFor(() => expect(result.current.count).toBe(40));
    expect(result.current.nextPageError).toBeNull();
  });

  it("shows the error view only when the first page fails", async () => {
    const s = setup(45, "acc-1", { retry: false });
    cleanup = s.done;
    s.failOnce(busy);
    const wrapper = ({ children }: { children: ReactNode }) => createElement(Provider, { store: s.store }, children);
    const { result } = renderHook(() => useEndlessList(s.endless), { wrapper });
    await waitFor(() => expect(result.current.error).toMatchObject({ code: 500 }));
    expect(result.current.nextPageError).toBeNull();
  });

  it("keeps the rows when the reload after a change fails", async () => {
    const s = setup(25, "acc-1", { retry: false });
    cleanup = s.done;
    s.watch(s.endless);
    s.watch(s.remove);
    await expect.poll(() => s.store.get(s.endless).isSuccess).toBe(true);
    await s.store.get(s.endless).fetchNextPage();
    await expect.poll(() => flattenPages(s.store.get(s.endless).data).length).toBe(25);
    s.failOnce(busy);
    await s.store.get(s.remove).mutateAsync("p1");
    await expect.poll(() => s.store.get(s.endless).isRefetchError).toBe(true);
    expect(flattenPages(s.store.get(s.endless).data)).toHaveLength(25);
  });
});

describe("an account switch in the middle of a read of several calls", () => {
  it("stops an endless list's reload and stores nothing of the new account under the old", async () => {
    const s = setup(45);
    cleanup = s.done;
    s.watch(s.endless);
    s.watch(s.remove);
    await expect.poll(() => s.store.get(s.endless).isSuccess).toBe(true);
    await s.store.get(s.endless).fetchNextPage();
    await s.store.get(s.endless).fetchNextPage();
    await expect.poll(() => flattenPages(s.store.get(s.endless).data).length).toBe(45);
    const mainKey = queryKey("policy.list_policies", { account: "acc-1", infinite: true, params: defaults });
    const before = s.cached(mainKey);

    // The reload after a change: its second page is held while the user switches account.
    s.hold.when = (input) => input.page_cursor === "p20";
    await s.store.get(s.remove).mutateAsync("p45");
    await expect.poll(() => s.listInputs().filter((i) => i.page_cursor === "p20")).toHaveLength(2);
    const sentBeforeSwitch = s.listInputs().length;
    await s.switchTo("acc-2");
    s.held.release();

    await expect.poll(() => flattenPages(s.store.get(s.endless).data).map((p) => p.id)).toEqual(["other-1", "other-2", "other-3"]);
    // The old account's list is as it was, and its reload went no further.
    expect(s.cached(mainKey)).toEqual(before);
    const afterSwitch = s.listInputs().slice(sentBeforeSwitch);
    expect(afterSwitch.filter((i) => i.page_cursor === "p40")).toEqual([]);
    const otherKey = queryKey("policy.list_policies", { account: "acc-2", infinite: true, params: defaults });
    expect(flattenPages(s.cached(otherKey) as InfiniteData<PolicyResponse[]>).map((p) => p.id)).toEqual(["other-1", "other-2", "other-3"]);
  });

  it("stops the read of every record and stores each account's records under its own key", async () => {
    const s = setup(250);
    cleanup = s.done;
    s.hold.when = (input) => input.page_size === 100 && input.page_cursor === "p100";
    s.watch(s.all);
    await expect.poll(() => s.listInputs().filter((i) => i.page_cursor === "p100")).toHaveLength(1);
    await s.switchTo("acc-2");
    s.held.release();
    await expect.poll(() => s.store.get(s.all).data?.map((p) => p.id)).toEqual(["other-1", "other-2", "other-3"]);
    const mainKey = queryKey("policy.list_policies", { account: "acc-1", params: "all-records" });
    expect(s.cached(mainKey)).toBeUndefined();
    expect(s.listInputs().filter((i) => i.page_cursor === "p200")).toEqual([]);

    s.hold.when = () => false;
    await s.switchTo("acc-1");
    await expect.poll(() => s.store.get(s.all).data?.length).toBe(250);
    expect(s.store.get(s.all).data?.map((p) => p.id)).toEqual(many(250).map((p) => p.id));
  });
});

describe("the read of every record", () => {
  it("reads past the hundredth page, keeps its answer for the next viewer, and reads again only after a change", async () => {
    const s = setup(10_050);
    cleanup = s.done;
    const unwatch = s.store.sub(s.all, () => {});
    await expect.poll(() => s.store.get(s.all).data?.length, { timeout: 30_000 }).toBe(10_050);
    expect(s.listInputs()).toHaveLength(101);
    unwatch();
    // Opened again: the records held are offered, nothing is read.
    s.watch(s.all);
    s.watch(s.remove);
    await new Promise((r) => setTimeout(r, 20));
    expect(s.listInputs()).toHaveLength(101);
    // A change of the kind reads it again; what is offered meanwhile stays.
    s.records["acc-1"].pop();
    await s.store.get(s.remove).mutateAsync("p10050");
    expect(s.store.get(s.all).data).toHaveLength(10_050);
    await expect.poll(() => s.store.get(s.all).data?.length, { timeout: 30_000 }).toBe(10_049);
  }, 60_000);

  it("asks for a failed page again after a growing wait, and goes on from it", async () => {
    const pages = new Map<string, number>();
    const waits: number[] = [];
    const rateLimited = new RpcError(500, "Failed to fetch products: Rate limit exceeded");
    const all = Array.from({ length: 250 }, (_, i) => ({ id: `r${i + 1}` }));
    const read = await readAllPages(
      async (position) => {
        const at = position.cursor ?? "first";
        pages.set(at, (pages.get(at) ?? 0) + 1);
        if (at === "r100" && pages.get(at)! < 4) throw rateLimited;
        return pagedRows(all)({ limit: null, page_size: 100, page_number: position.cursor ? null : 1, page_cursor: position.cursor });
      },
      100,
      { wait: async (ms) => void waits.push(ms) },
    );
    expect(read).toEqual(all);
    expect(Object.fromEntries(pages)).toEqual({ first: 1, r100: 4, r200: 1 });
    expect(waits).toEqual([1000, 2000, 4000]);
  });

  it.each([
    ["a refusal that asking again cannot change", new RpcError(400, "Failed to fetch: bad filter"), 1],
    ["a failure that outlasts every attempt", new RpcError(500, "Failed to fetch: Rate limit exceeded"), PAGE_ATTEMPTS],
  ])("fails on %s", async (_name, failure, attempts) => {
    let asked = 0;
    const read = readAllPages<unknown>(
      async () => {
        asked += 1;
        throw failure;
      },
      100,
      { wait: async () => {} },
    );
    await expect(read).rejects.toBe(failure);
    expect(asked).toBe(attempts);
  });
});
