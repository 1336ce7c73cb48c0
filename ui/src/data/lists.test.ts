import { act, renderHook, waitFor } from "@testing-library/react";
import { createStore, Provider } from "jotai";
import { queryClientAtom } from "jotai-tanstack-query";
import { createElement, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ListPoliciesRequestDto, PolicyResponse, UpdatePolicyRequestDto } from "@/bindings";
import { account, serveAccounts } from "@/test/nativeAccounts";
import { NativeRefusal } from "@/test/rpcHost";
import { host, pagedRows } from "@/test/screens";
import { activeAccountQueryAtom, switchAccountMutationAtom } from "./accounts";
import type { ListData } from "./confirmed";
import { keys } from "./keys";
import { ALL_RECORDS_FRESH_MS, allRecordsOf, endlessList, fetchMore, filtersAtom, rowsOf, useAllRecords, useEndlessList } from "./lists";
import { useRecordById } from "./lookups";
import { idAndUpdates, recordMutationAtom } from "./mutation";
import { PagingStalled } from "./paging";
import { createQueryClient } from "./queryClient";

const policy = (n: number, prefix = "p") => ({ id: `${prefix}${n}`, name: `Policy ${n}` }) as PolicyResponse;
const many = (total: number, prefix = "p") => Array.from({ length: total }, (_, i) => policy(i + 1, prefix));

/** The service's refusal of a page number beyond 100, as the native side hands it on. */
const pastPage100 = new NativeRefusal(400, "Failed to fetch: API Error PARAMETER_INVALID: page number must be a number between 1 and 100 (got 101)");

const defaults: ListPoliciesRequestDto = { limit: 20, page_size: null, page_number: null, page_cursor: null, product_id: null };

/** Answers held back until the test lets them go. */
function gate() {
  let open: () => void = () => {};
  const opened = new Promise<void>((resolve) => (open = resolve));
  return { wait: () => opened, release: () => open() };
}

interface Hold {
  when: (input: ListPoliciesRequestDto) => boolean;
  gate: ReturnType<typeof gate>;
}

function setup(total: number, activeId: string | null = "acc-1", { retry = true } = {}) {
  const records = { "acc-1": many(total), "acc-2": many(3, "other-") } as Record<string, PolicyResponse[]>;
  const hold: Hold = { when: () => false, gate: gate() };
  const failures: NativeRefusal[] = [];
  let answer: ((input: ListPoliciesRequestDto) => unknown) | null = null;
  const { requests, state } = serveAccounts(host(), [account("acc-1", "Main"), account("acc-2", "Other")], activeId, {
    // Answers for whichever account is active when it answers, as the native side does.
    "policy.list_policies": async (input) => {
      const asked = input as ListPoliciesRequestDto;
      if (hold.when(asked)) await hold.gate.wait();
      const failure = failures.shift();
      if (failure) throw failure;
      if (answer) return answer(asked);
      if (asked.page_number !== null && asked.page_number > 100) throw pastPage100;
      return pagedRows(records[state.activeId ?? ""] ?? [])(input);
    },
    "policy.get_policy": (id) => {
      const found = records[state.activeId ?? ""]?.find((p) => p.id === id);
      if (!found) throw new NativeRefusal(404, "Failed to fetch policy: not found");
      return found;
    },
    "policy.delete_policy": (id) => {
      const list = records[state.activeId ?? ""];
      list.splice(
        list.findIndex((p) => p.id === id),
        1,
      );
      return null;
    },
    "policy.update_policy": (input) => {
      const [id, updates] = input as [string, { name: string }];
      const list = records[state.activeId ?? ""];
      const at = list.findIndex((p) => p.id === id);
      list[at] = { ...list[at], name: updates.name };
      return list[at];
    },
    "policy.create_policy": (input) => {
      const made = { id: `new-${records["acc-1"].length}`, name: (input as { name: string }).name } as PolicyResponse;
      records[state.activeId ?? ""].unshift(made);
      return made;
    },
  });
  const client = createQueryClient();
  if (!retry) client.setDefaultOptions({ queries: { ...client.getDefaultOptions().queries, retry: false } });
  const store = createStore();
  store.set(queryClientAtom, client);
  const filters = filtersAtom(defaults);
  const list = endlessList<PolicyResponse>("policy", filters);
  const all = allRecordsOf<PolicyResponse>("policy");
  const remove = recordMutationAtom({ procedure: "policy.delete_policy", changes: { kind: "policy", effect: "remove" } });
  const update = recordMutationAtom({
    procedure: "policy.update_policy",
    input: idAndUpdates<UpdatePolicyRequestDto>,
    changes: { kind: "policy", effect: "put" },
  });
  const create = recordMutationAtom({ procedure: "policy.create_policy", changes: { kind: "policy", effect: "create" } });
  const unsubs = [store.sub(activeAccountQueryAtom, () => {})];
  const watch = (a: Parameters<typeof store.sub>[0]) => unsubs.push(store.sub(a, () => {}));
  for (const a of [list.queryAtom, remove, update, create]) watch(a);
  const listInputs = () =>
    requests.filter((r) => r.params.path === "policy.list_policies").map((r) => r.params.input as ListPoliciesRequestDto);
  const key = (accountId = "acc-1") => keys.pages(accountId, "policy", defaults);
  const shown = () => rowsOf(client.getQueryData<ListData<PolicyResponse>>(key()));
  const more = () => fetchMore(client, key());
  const rename = (id: string, name: string) => store.get(update).mutateAsync({ id, updates: { name } as UpdatePolicyRequestDto });
  const switchTo = (id: string) => store.get(switchAccountMutationAtom).mutateAsync({ account_id: id });
  const refuseNext = (...refusals: NativeRefusal[]) => failures.push(...refusals);
  const answerWith = (fn: typeof answer) => (answer = fn);
  const wrapper = ({ children }: { children: ReactNode }) => createElement(Provider, { store }, children);
  return {
    store, client, filters, list, all, remove, create, records, hold, watch, listInputs, key, shown, more, rename,
    switchTo, refuseNext, answerWith, requests, wrapper,
    done: () => unsubs.forEach((u) => u()),
  };
}

/** Reads pages until the list holds `count` rows. */
async function scrollTo(s: ReturnType<typeof setup>, count: number) {
  await expect.poll(() => s.shown().length).toBeGreaterThan(0);
  while (s.shown().length < count) await s.more();
}

let cleanup: (() => void) | undefined;
afterEach(() => {
  cleanup?.();
  cleanup = undefined;
  vi.useRealTimers();
});

describe("an endless list", () => {
  it("asks for the first page by number and the next after the last record, and stops after a short one", async () => {
    const s = setup(45);
    cleanup = s.done;
    await scrollTo(s, 45);
    await s.more();
    expect(s.listInputs().map((i) => [i.limit, i.page_size, i.page_number, i.page_cursor])).toEqual([
      [20, 20, 1, null],
      [20, 20, null, "p20"],
      [20, 20, null, "p40"],
    ]);
    expect(s.shown().map((p) => p.id)).toEqual(many(45).map((p) => p.id));
  });

  it("reaches every record of a list longer than the hundred pages the service numbers", async () => {
    const s = setup(2_050);
    cleanup = s.done;
    await scrollTo(s, 2_050);
    expect(s.listInputs().filter((i) => i.page_number !== null)).toHaveLength(1);
    expect(new Set(s.shown().map((p) => p.id)).size).toBe(2_050);
  }, 30_000);

  it("keeps the loaded rows beside a failed further page, and Retry lists the rest", async () => {
    const s = setup(45, "acc-1", { retry: false });
    cleanup = s.done;
    const { result } = renderHook(() => useEndlessList(s.list), { wrapper: s.wrapper });
    await waitFor(() => expect(result.current.count).toBe(20));
    s.refuseNext(new NativeRefusal(500, "Failed to fetch policies: status=503"));
    act(() => result.current.fetchNextPage());
    await waitFor(() => expect(result.current.nextPageError).toMatchObject({ code: 500 }));
    expect(result.current).toMatchObject({ count: 20, error: null, hasNextPage: true });
    // The end marker asking again does nothing while the failure stands; Retry does.
    act(() => result.current.fetchNextPage());
    expect(s.listInputs()).toHaveLength(2);
    act(() => result.current.retryNextPage());
    await waitFor(() => expect(result.current.count).toBe(40));
    expect(s.listInputs().at(-1)?.page_cursor).toBe("p20");
    expect(result.current.nextPageError).toBeNull();
  });

  it("shows the error view only when the first page fails", async () => {
    const s = setup(45, "acc-1", { retry: false });
    cleanup = s.done;
    s.refuseNext(new NativeRefusal(500, "Failed to fetch policies: status=503"));
    const { result } = renderHook(() => useEndlessList(s.list), { wrapper: s.wrapper });
    await waitFor(() => expect(result.current.error).toMatchObject({ code: 500 }));
    expect(result.current.nextPageError).toBeNull();
  });
});

describe("a confirmed change", () => {
  it("shows in its row far down the list at once, and costs one list request however far the list was read", async () => {
    const s = setup(400);
    cleanup = s.done;
    await scrollTo(s, 400);
    const before = s.listInputs().length;
    await s.rename("p395", "Renamed far down");
    // In place at once, before anything was read again.
    expect(s.shown().find((p) => p.id === "p395")?.name).toBe("Renamed far down");
    await expect.poll(() => s.listInputs().length).toBe(before + 1);
    await new Promise((r) => setTimeout(r, 50));
    expect(s.listInputs().slice(before)).toEqual([expect.objectContaining({ page_number: 1, page_cursor: null })]);
    expect(s.shown()).toHaveLength(400);
    expect(s.shown().find((p) => p.id === "p395")?.name).toBe("Renamed far down");
  });

  it("confirmed while a further page loads, shows in that page's rows, and the first page is read after it", async () => {
    const s = setup(60);
    cleanup = s.done;
    await scrollTo(s, 20);
    // The page after p20 left before the change and is answered after it, as it was before.
    s.hold.when = (input) => input.page_cursor === "p20";
    const stale = many(60).slice(20, 40);
    s.answerWith((input) => (input.page_cursor === "p20" ? stale : pagedRows(s.records["acc-1"])(input)));
    const further = s.more();
    await expect.poll(() => s.listInputs().length).toBe(2);
    await s.rename("p30", "Renamed while loading");
    s.hold.gate.release();
    await further;
    await expect.poll(() => s.listInputs().length).toBe(3);
    await expect.poll(() => s.client.isFetching()).toBe(0);
    expect(s.shown()).toHaveLength(40);
    expect(s.shown().find((p) => p.id === "p30")?.name).toBe("Renamed while loading");
    // The read again came after the further page, not in its place.
    expect(s.listInputs().map((i) => i.page_cursor)).toEqual([null, "p20", null]);
  });

  it("a further page asked for while the list is read again goes after it and keeps every row", async () => {
    const s = setup(60);
    cleanup = s.done;
    await scrollTo(s, 40);
    s.hold.when = (input) => input.page_number === 1;
    const renamed = s.rename("p35", "Renamed");
    await renamed;
    await expect.poll(() => s.listInputs().length).toBe(3);
    const further = s.more();
    s.hold.gate.release();
    await further;
    await expect.poll(() => s.shown().length).toBe(60);
    expect(s.listInputs().map((i) => i.page_cursor)).toEqual([null, "p20", null, "p40"]);
    expect(s.shown().find((p) => p.id === "p35")?.name).toBe("Renamed");
  });

  it("a delete takes its row out, and the next page follows the last row left", async () => {
    const s = setup(45);
    cleanup = s.done;
    await scrollTo(s, 40);
    await s.store.get(s.remove).mutateAsync("p40");
    expect(s.shown().map((p) => p.id)).not.toContain("p40");
    await expect.poll(() => s.client.isFetching()).toBe(0);
    await s.more();
    expect(s.listInputs().at(-1)?.page_cursor).toBe("p39");
    expect(s.shown().map((p) => p.id)).toEqual(many(45).map((p) => p.id).filter((id) => id !== "p40"));
  });

  it("a create shows at the top of the unfiltered list and of every record, not in a list narrowed by a filter", async () => {
    const s = setup(30);
    cleanup = s.done;
    const narrowed = keys.pages("acc-1", "policy", { ...defaults, product_id: "prod-9" });
    s.client.setQueryData<ListData<PolicyResponse>>(narrowed, {
      pages: [[policy(3)]],
      next: null,
    });
    s.watch(s.all);
    await expect.poll(() => s.store.get(s.all).data?.pages[0].length).toBe(30);
    await scrollTo(s, 20);
    await s.store.get(s.create).mutateAsync({ name: "Fresh" } as never);
    expect(s.shown()[0].name).toBe("Fresh");
    expect(rowsOf(s.client.getQueryData<ListData<PolicyResponse>>(keys.all("acc-1", "policy")))[0].name).toBe("Fresh");
    expect(rowsOf(s.client.getQueryData<ListData<PolicyResponse>>(narrowed)).map((p) => p.id)).toEqual(["p3"]);
  });
});

describe("waits the service asks for", () => {
  const slowDown = (seconds: number) => new NativeRefusal(429, "Too many requests", { retry_after_seconds: seconds });

  it("asks for a rate-limited page again no sooner than its Retry-After", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: false });
    const s = setup(45);
    cleanup = s.done;
    s.refuseNext(slowDown(4));
    await vi.advanceTimersByTimeAsync(0);
    expect(s.listInputs()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(3_999);
    expect(s.listInputs()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.listInputs()).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(0);
    expect(s.shown()).toHaveLength(20);
  });

  it("in a read of every record, asks for the refused page again after the wait and goes on from it", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: false });
    const s = setup(250);
    cleanup = s.done;
    let refused = false;
    s.answerWith((input) => {
      if (input.page_cursor === "p100" && !refused) {
        refused = true;
        throw slowDown(30);
      }
      return pagedRows(s.records["acc-1"])(input);
    });
    s.watch(s.all);
    const allInputs = () => s.listInputs().filter((i) => i.page_size === 100);
    await vi.advanceTimersByTimeAsync(0);
    expect(allInputs().map((i) => i.page_cursor)).toEqual([null, "p100"]);
    await vi.advanceTimersByTimeAsync(29_999);
    expect(allInputs()).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(0);
    // The first page is not read again: the read goes on where it stopped.
    expect(allInputs().map((i) => i.page_cursor)).toEqual([null, "p100", "p100", "p200"]);
    expect(rowsOf(s.client.getQueryData<ListData<PolicyResponse>>(keys.all("acc-1", "policy")))).toHaveLength(250);
  });
});

describe("a paging that does not advance", () => {
  it("ends an endless list's further page with an error after one page more, and asks no further", async () => {
    const s = setup(0);
    cleanup = s.done;
    const page = many(20);
    s.answerWith(() => page);
    const { result } = renderHook(() => useEndlessList(s.list), { wrapper: s.wrapper });
    await waitFor(() => expect(result.current.count).toBe(20));
    act(() => result.current.fetchNextPage());
    await waitFor(() => expect(result.current.nextPageError).toBeInstanceOf(PagingStalled));
    act(() => result.current.fetchNextPage());
    await new Promise((r) => setTimeout(r, 50));
    expect(s.listInputs()).toHaveLength(2);
    expect(result.current.count).toBe(20);
  });

  it.each<[string, (input: ListPoliciesRequestDto) => unknown, number]>([
    ["the same page again", () => many(100), 2],
    ["a record without id", () => [{ id: "" }, ...many(99)], 1],
    ["a page repeating its own records", () => [...many(50), ...many(50)], 1],
  ])("ends a read of every record answered with %s, without retrying", async (_name, answer, asked) => {
    const s = setup(0);
    cleanup = s.done;
    s.answerWith(answer);
    s.watch(s.all);
    await expect.poll(() => s.store.get(s.all).error).toBeInstanceOf(PagingStalled);
    await new Promise((r) => setTimeout(r, 50));
    expect(s.listInputs().filter((i) => i.page_size === 100)).toHaveLength(asked);
  });
});

describe("an account switch in the middle of a read", () => {
  it("stores nothing of the new account under the old one, and removes what the old one held", async () => {
    const s = setup(45);
    cleanup = s.done;
    await scrollTo(s, 40);
    s.hold.when = (input) => input.page_cursor === "p40";
    const further = s.more();
    await expect.poll(() => s.listInputs().filter((i) => i.page_cursor === "p40")).toHaveLength(1);
    await s.switchTo("acc-2");
    s.hold.gate.release();
    await further;
    await expect.poll(() => rowsOf(s.client.getQueryData<ListData<PolicyResponse>>(s.key("acc-2"))).map((p) => p.id)).toEqual([
      "other-1",
      "other-2",
      "other-3",
    ]);
    expect(s.client.getQueryCache().findAll({ queryKey: keys.account("acc-1") })).toEqual([]);
  });

  it("stops the read of every record and keeps each account's records under its own key", async () => {
    const s = setup(250);
    cleanup = s.done;
    s.hold.when = (input) => input.page_size === 100 && input.page_cursor === "p100";
    s.watch(s.all);
    await expect.poll(() => s.listInputs().filter((i) => i.page_cursor === "p100")).toHaveLength(1);
    await s.switchTo("acc-2");
    s.hold.gate.release();
    await expect.poll(() => rowsOf(s.store.get(s.all).data).map((p) => p.id)).toEqual(["other-1", "other-2", "other-3"]);
    expect(s.client.getQueryData(keys.all("acc-1", "policy"))).toBeUndefined();
    expect(s.listInputs().filter((i) => i.page_cursor === "p200")).toEqual([]);

    s.hold.when = () => false;
    await s.switchTo("acc-1");
    await expect.poll(() => rowsOf(s.store.get(s.all).data).length).toBe(250);
    expect(rowsOf(s.store.get(s.all).data).map((p) => p.id)).toEqual(many(250).map((p) => p.id));
  });
});

describe("names from ids", () => {
  it("come from any list of the kind held, else from one read per id, and follow a confirmed change", async () => {
    const s = setup(45);
    cleanup = s.done;
    await scrollTo(s, 20);
    const { result } = renderHook(() => ({ listed: useRecordById<PolicyResponse>("policy", "p3"), far: useRecordById<PolicyResponse>("policy", "p44") }), {
      wrapper: s.wrapper,
    });
    await waitFor(() => expect(result.current.far).toMatchObject({ kind: "found", record: { name: "Policy 44" } }));
    expect(result.current.listed).toMatchObject({ kind: "found", record: { name: "Policy 3" } });
    const byId = () => s.requests.filter((r) => r.params.path === "policy.get_policy").map((r) => r.params.input);
    expect(byId()).toEqual(["p44"]);
    await act(() => s.rename("p44", "Renamed far"));
    expect(result.current.far).toMatchObject({ kind: "found", record: { name: "Renamed far" } });
    await act(() => s.rename("p3", "Renamed near"));
    expect(result.current.listed).toMatchObject({ kind: "found", record: { name: "Renamed near" } });
    expect(byId()).toEqual(["p44"]);
  });
});

describe("names from ids while a list of their kind is first read", () => {
  it("wait for that list, and need no read by id when it holds them", async () => {
    const s = setup(250);
    cleanup = s.done;
    s.hold.when = (input) => input.page_size === 100;
    s.watch(s.all);
    await expect.poll(() => s.listInputs().filter((i) => i.page_size === 100)).toHaveLength(1);
    const { result } = renderHook(() => useRecordById<PolicyResponse>("policy", "p240"), { wrapper: s.wrapper });
    await new Promise((r) => setTimeout(r, 50));
    expect(result.current).toEqual({ kind: "loading" });
    s.hold.gate.release();
    await waitFor(() => expect(result.current).toMatchObject({ kind: "found", record: { name: "Policy 240" } }));
    expect(s.requests.filter((r) => r.params.path === "policy.get_policy")).toEqual([]);
  });
});

describe("every record for a select", () => {
  it("is read again in the background when shown and older than a few minutes, offering what it held meanwhile", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const s = setup(3);
    cleanup = s.done;
    const allReads = () => s.listInputs().filter((i) => i.page_size === 100).length;
    const first = renderHook(() => useAllRecords<PolicyResponse>("policy", true), { wrapper: s.wrapper });
    await waitFor(() => expect(first.result.current.rows).toHaveLength(3));
    first.unmount();
    // Another client adds a policy; a select shown soon after offers what was read.
    s.records["acc-1"].unshift(policy(99, "elsewhere-"));
    const soon = renderHook(() => useAllRecords<PolicyResponse>("policy", true), { wrapper: s.wrapper });
    await vi.advanceTimersByTimeAsync(50);
    expect(allReads()).toBe(1);
    soon.unmount();
    await vi.advanceTimersByTimeAsync(ALL_RECORDS_FRESH_MS);
    s.hold.when = (input) => input.page_size === 100;
    const later = renderHook(() => useAllRecords<PolicyResponse>("policy", true), { wrapper: s.wrapper });
    await vi.waitFor(() => expect(allReads()).toBe(2));
    // While the read runs, the records held stay offered.
    expect(later.result.current.rows.map((p) => p.id)).toEqual(["p1", "p2", "p3"]);
    s.hold.gate.release();
    await waitFor(() => expect(later.result.current.rows.map((p) => p.id)).toEqual(["elsewhere-99", "p1", "p2", "p3"]));
  });
});
