import { createStore } from "jotai";
import { queryClientAtom } from "jotai-tanstack-query";
import { afterEach, describe, expect, it } from "vitest";
import type { ListPoliciesRequestDto, PolicyResponse } from "@/bindings";
import { account, serveAccounts } from "@/test/nativeAccounts";
import { host } from "@/test/screens";
import { activeAccountQueryAtom } from "./accounts";
import { createQueryClient } from "./queryClient";
import { endlessListAtom, filtersAtom, flattenPages, nextPageNumber, recordQueryAtom } from "./records";

const policy = (n: number) => ({ id: `p${n}`, name: `Policy ${n}` }) as PolicyResponse;

/** A list procedure over `total` records that honours page number and size. */
function pagedPolicies(total: number) {
  return (input: unknown) => {
    const { limit, page_size, page_number } = (input ?? {}) as ListPoliciesRequestDto;
    const size = page_size ?? limit ?? 10;
    const start = ((page_number ?? 1) - 1) * size;
    return Array.from({ length: Math.max(0, Math.min(size, total - start)) }, (_, i) => policy(start + i + 1));
  };
}

const defaults = { limit: 20, page_size: null, page_number: null, product_id: null } as ListPoliciesRequestDto;

function setup(total: number, activeId: string | null = "acc-1") {
  const { requests } = serveAccounts(host(), [account("acc-1", "Main")], activeId, {
    "policy.list_policies": pagedPolicies(total),
  });
  const store = createStore();
  store.set(queryClientAtom, createQueryClient());
  const filters = filtersAtom(defaults);
  const plain = recordQueryAtom({ procedure: "policy.list_policies", params: (get) => get(filters), placeholder: "empty-list" });
  const endless = endlessListAtom({
    procedure: "policy.list_policies",
    filtersAtom: filters,
    pageSize: (f) => f.limit,
    pageInput: (f, page_number, size) => ({ limit: size, page_size: size, page_number, product_id: f.product_id }),
  });
  const unsubs = [store.sub(activeAccountQueryAtom, () => {}), store.sub(plain, () => {}), store.sub(endless, () => {})];
  const listInputs = () => requests.filter((r) => r.params.path === "policy.list_policies").map((r) => r.params.input);
  return { store, filters, plain, endless, listInputs, done: () => unsubs.forEach((u) => u()) };
}

let cleanup: (() => void) | undefined;
afterEach(() => cleanup?.());

describe("record queries", () => {
  it.each([
    [[1, 2, 3], 1, 3, 2],
    [[1, 2], 1, 3, undefined],
    [[], 4, 20, undefined],
  ])("after a page of %j (page %i, size %i) the next page is %s", (rows, page, size, next) => {
    expect(nextPageNumber(rows, page, size)).toBe(next);
  });

  it("flattens loaded pages in page order", () => {
    expect(flattenPages({ pages: [[1, 2], [3]], pageParams: [1, 2] })).toEqual([1, 2, 3]);
    expect(flattenPages(undefined)).toEqual([]);
  });

  it("sends the filter record unchanged, keyed by account and filters", async () => {
    const s = setup(3);
    cleanup = s.done;
    await expect.poll(() => s.store.get(s.plain).data?.length).toBe(3);
    expect(s.listInputs()).toContainEqual(defaults);
    const keys = s.store
      .get(queryClientAtom)
      .getQueryCache()
      .findAll({ queryKey: ["policy.list_policies"] })
      .filter((q) => q.state.data !== undefined)
      .map((q) => q.queryKey);
    expect(keys).toEqual([["policy.list_policies", "acc-1", defaults]]);
  });

  it("asks for page 2 after a full page of 20, stops after a short one, and flattens the rows", async () => {
    const s = setup(25);
    cleanup = s.done;
    await expect.poll(() => s.store.get(s.endless).data?.pages.length).toBe(1);
    expect(s.store.get(s.endless).hasNextPage).toBe(true);
    await s.store.get(s.endless).fetchNextPage();
    await expect.poll(() => s.store.get(s.endless).hasNextPage).toBe(false);
    const result = s.store.get(s.endless);
    expect(flattenPages(result.data).map((p) => p.id)).toEqual(Array.from({ length: 25 }, (_, i) => `p${i + 1}`));
    expect(s.listInputs().filter((i) => (i as ListPoliciesRequestDto).page_number !== null)).toEqual([
      { limit: 20, page_size: 20, page_number: 1, product_id: null },
      { limit: 20, page_size: 20, page_number: 2, product_id: null },
    ]);
  });

  it("a list of 19 never asks for page 2", async () => {
    const s = setup(19);
    cleanup = s.done;
    await expect.poll(() => s.store.get(s.endless).isSuccess).toBe(true);
    expect(s.store.get(s.endless).hasNextPage).toBe(false);
  });

  it("fetches nothing while no account is active", async () => {
    const s = setup(3, null);
    cleanup = s.done;
    await expect.poll(() => s.store.get(activeAccountQueryAtom).isSuccess).toBe(true);
    await new Promise((r) => setTimeout(r, 20));
    expect(s.listInputs()).toEqual([]);
    expect(s.store.get(s.plain).fetchStatus).toBe("idle");
  });

  it("holds an empty list, then the previous rows, while a new filter loads", async () => {
    const s = setup(3);
    cleanup = s.done;
    expect(s.store.get(s.plain).data).toEqual([]);
    await expect.poll(() => s.store.get(s.plain).data?.length).toBe(3);
    s.store.set(s.filters, { ...defaults, product_id: "prod-1" });
    expect(s.store.get(s.plain).data?.length).toBe(3);
    await expect.poll(() => s.listInputs()).toContainEqual({ ...defaults, product_id: "prod-1" });
  });
});
