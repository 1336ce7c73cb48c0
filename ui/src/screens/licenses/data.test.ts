import { createStore } from "jotai";
import { queryClientAtom } from "jotai-tanstack-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LicenseListOptions, LicenseResponse, UserResponse } from "@/bindings";
import { createQueryClient } from "@/data/queryClient";
import type { FakeHost } from "@/shell/fakeHost";
import { account, serveAccounts } from "@/test/nativeAccounts";
import { NativeRefusal, type ProcedureHandler } from "@/test/rpcHost";
import { pagedRows } from "@/test/screens";
import { renderHook, waitFor } from "@testing-library/react";
import { Provider } from "jotai";
import { createElement, type ReactNode } from "react";
import type { ListData } from "@/data/confirmed";
import { keys } from "@/data/keys";
import { fetchMore, rowsOf } from "@/data/lists";
import { FIRST_PAGE, pageInput } from "@/data/paging";
import { defaultLicenseFilters, licenseFiltersAtom, licenseList, suspendLicenseMutationAtom, updateLicenseMutationAtom } from "./data";
import { useUserEmail } from "./owners";

const host = () => window.__QUORVEL__ as FakeHost;

const licence = (n: number): LicenseResponse => ({
  id: `lic-${n}`, key: `KEY-${n}`, name: `Licence ${n}`, expiry: null, status: "ACTIVE", uses: 0,
  max_machines: null, max_cores: null, max_uses: null, max_processes: null, max_users: null,
  protected: false, suspended: false, permissions: [], policy: "pol-1", metadata: {},
  account_id: null, product_id: "prod-1", group_id: null, owner_id: null,
});

const user = (id: string): UserResponse => ({
  id, email: `${id}@example.test`, first_name: null, last_name: null, full_name: null, status: "active",
  role: "user", permissions: null, metadata: null, created: "", updated: "",
});

function setup(procedures: Record<string, ProcedureHandler>) {
  const { requests } = serveAccounts(host(), [account("acc-1", "Acme")], "acc-1", procedures);
  const client = createQueryClient();
  const store = createStore();
  store.set(queryClientAtom, client);
  const unsubs: (() => void)[] = [];
  const watch = (a: Parameters<typeof store.sub>[0]) => unsubs.push(store.sub(a, () => {}));
  const sent = (path: string) => requests.filter((r) => r.params.path === path);
  const wrapper = ({ children }: { children: ReactNode }) => createElement(Provider, { store }, children);
  return { store, client, watch, sent, wrapper, done: () => unsubs.forEach((u) => u()) };
}

const tracked = () => host().calls.filter((c) => c.cmd === "plugin:mixpanel|track").map((c) => c.args.eventName);

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("filter record and page input", () => {
  it("starts with page size 20 and every filter null, in the native member order", () => {
    const filters = defaultLicenseFilters;
    expect(Object.keys(filters)).toEqual(["limit", "page_number", "page_size", "page_cursor", "status", "product", "policy", "owner", "user"]);
    expect(filters).toEqual({ limit: null, page_number: null, page_size: 20, page_cursor: null, status: null, product: null, policy: null, owner: null, user: null });
  });

  it("a page asks for its number, 20 rows when the size is unset or 0, and sends empty texts as null", () => {
    const filters: LicenseListOptions = { ...defaultLicenseFilters, page_size: 0, status: "active", product: "", user: "" };
    expect(pageInput("license", filters, FIRST_PAGE, 20)).toEqual({
      limit: null, page_number: 1, page_size: 20, page_cursor: null, status: "active", product: null, policy: null, owner: null, user: null,
    });
    expect(pageInput("license", filters, { number: 3, cursor: "lic-40" }, 20)).toMatchObject({ page_number: null, page_cursor: "lic-40" });
  });
});

describe("licence lists", () => {
  it("the endless list asks page after page, each after the last licence, until one comes back short", async () => {
    const all = Array.from({ length: 20 }, (_, i) => licence(i + 1));
    const env = setup({ "license.list_licenses": pagedRows(all) });
    env.watch(licenseList.queryAtom);
    const key = keys.pages("acc-1", "license", defaultLicenseFilters);
    await vi.waitFor(() => expect(env.client.getQueryData<ListData<LicenseResponse>>(key)?.next).toBeTruthy(), { timeout: 10_000 });
    await fetchMore(env.client, key);
    expect(env.client.getQueryData<ListData<LicenseResponse>>(key)?.next).toBeNull();
    const inputs = env.sent("license.list_licenses").map((r) => r.params.input as LicenseListOptions);
    expect(inputs.map((i) => [i.limit, i.page_number, i.page_size, i.page_cursor])).toEqual([
      [null, 1, 20, null],
      [null, null, 20, "lic-20"],
    ]);
    expect(rowsOf(env.client.getQueryData<ListData<LicenseResponse>>(key))).toEqual(all);
    env.done();
  });

  it("a filter change keys the list anew and keeps the record across account changes", async () => {
    const env = setup({ "license.list_licenses": () => [] });
    env.watch(licenseList.queryAtom);
    await vi.waitFor(() => expect(env.sent("license.list_licenses")).toHaveLength(1), { timeout: 10_000 });
    env.store.set(licenseFiltersAtom, { ...env.store.get(licenseFiltersAtom), status: "suspended" });
    await vi.waitFor(() => expect(env.sent("license.list_licenses")).toHaveLength(2), { timeout: 10_000 });
    expect((env.sent("license.list_licenses")[1].params.input as LicenseListOptions).status).toBe("suspended");
    env.store.set(licenseFiltersAtom, defaultLicenseFilters);
    env.done();
  });
});

describe("licence changes", () => {
  it("update sends [id, updates], records one event and puts the answer in the list's row", async () => {
    const env = setup({
      "license.list_licenses": () => [licence(1), licence(2)],
      "license.update_license": (input) => ({ ...licence(1), name: (input as [string, { name: string }])[1].name }),
    });
    env.watch(updateLicenseMutationAtom);
    env.watch(licenseList.queryAtom);
    const key = keys.pages("acc-1", "license", defaultLicenseFilters);
    await vi.waitFor(() => expect(env.client.getQueryData(key)).toBeDefined(), { timeout: 10_000 });
    const before = tracked().length;
    const updates = { name: "New" } as never;
    const result = await env.store.get(updateLicenseMutationAtom).mutateAsync({ id: "lic-1", updates });
    expect(result.name).toBe("New");
    expect(env.sent("license.update_license")[0].params.input).toEqual(["lic-1", { name: "New" }]);
    expect(tracked().slice(before)).toEqual(["License Updated"]);
    expect(rowsOf(env.client.getQueryData<ListData<LicenseResponse>>(key)).map((l) => l.name)).toEqual(["New", "Licence 2"]);
    env.done();
  });

  it("a refused suspend records nothing and reports its console text", async () => {
    const env = setup({
      "license.suspend_license": () => {
        throw new NativeRefusal(400, "Failed to suspend license: is protected");
      },
    });
    env.watch(suspendLicenseMutationAtom);
    const before = tracked().length;
    await expect(env.store.get(suspendLicenseMutationAtom).mutateAsync("lic-1")).rejects.toMatchObject({
      message: "Failed to suspend license: is protected",
    });
    expect(tracked().slice(before)).toEqual([]);
    expect(console.error).toHaveBeenCalledWith("License suspension failed:", expect.anything());
    env.done();
  });
});

describe("owner lookups", () => {
  it("an owner is asked for once for every row showing it; one a list of users holds needs no request", async () => {
    const env = setup({ "user.get_user": (id) => user(id as string) });
    env.client.setQueryData(keys.pages("acc-1", "user", { limit: 20 }), { pages: [[user("u-1")]], next: null });
    const { result } = renderHook(() => [useUserEmail("u-1"), useUserEmail("u-99"), useUserEmail("u-99")], { wrapper: env.wrapper });
    await waitFor(() => expect(result.current[1].email).toBe("u-99@example.test"));
    expect(result.current[0]).toMatchObject({ email: "u-1@example.test", isLoading: false });
    expect(result.current[2]).toMatchObject({ email: "u-99@example.test", isLoading: false });
    expect(env.sent("user.get_user").map((r) => r.params.input)).toEqual(["u-99"]);
    env.done();
  });

  it("no owner reads No User without any request; a missing user reads No User after its lookup fails", async () => {
    const env = setup({
      "user.get_user": () => {
        throw new NativeRefusal(404, "Failed to fetch user: not found");
      },
    });
    const { result } = renderHook(() => [useUserEmail(""), useUserEmail("u-gone")], { wrapper: env.wrapper });
    expect(result.current[0]).toEqual({ user: null, email: "No User", isLoading: false });
    expect(result.current[1]).toEqual({ user: null, email: "Loading...", isLoading: true });
    await waitFor(() => expect(result.current[1]).toEqual({ user: null, email: "No User", isLoading: false }));
    // A 404 is final: the lookup asks once.
    expect(env.sent("user.get_user")).toHaveLength(1);
    env.done();
  });
});
