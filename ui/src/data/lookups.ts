// Records named by id elsewhere (a licence's owner, product and policy), looked up one way for
// every kind: the record as any list or lookup of its kind under the account holds it, else read
// by id. A confirmed change reaches every list and lookup (`putEverywhere`), so a name shown
// from it follows at once.
import { useQuery, type QueryCacheNotifyEvent, type QueryClient } from "@tanstack/react-query";
import { useAtomValue } from "jotai";
import { queryClientAtom } from "jotai-tanstack-query";
import { useCallback, useSyncExternalStore } from "react";
import { activeAccountIdAtom } from "./accounts";
import type { ListData } from "./confirmed";
import { isAccountDataKey, keys, viewOf, type AccountId } from "./keys";
import { oneRecordOptions, rowsOf } from "./lists";
import type { Kind } from "./paging";

interface Store {
  /** Records by id per account and kind; absent once something of the kind changed. */
  indexes: Map<string, Index>;
  listeners: Map<string, Set<() => void>>;
}

const stores = new WeakMap<QueryClient, Store>();
const kindKey = (account: unknown, kind: unknown) => `${String(account)}\u0000${String(kind)}`;

function changesData(event: QueryCacheNotifyEvent): boolean {
  if (event.type === "added" || event.type === "removed") return true;
  if (event.type !== "updated") return false;
  const action = event.action.type;
  return action === "success" || action === "setState" || action === "fetch" || action === "error";
}

/** Stands for "no list holds it yet, and a list of its kind is being read for the first time". */
const AWAITED = Symbol("awaited");

function storeOf(client: QueryClient): Store {
  let store = stores.get(client);
  if (store) return store;
  const made: Store = { indexes: new Map(), listeners: new Map() };
  stores.set(client, made);
  client.getQueryCache().subscribe((event) => {
    const key = event.query.queryKey;
    if (!isAccountDataKey(key) || !viewOf(key) || !changesData(event)) return;
    const name = kindKey(key[0], key[1]);
    made.indexes.delete(name);
    for (const listener of made.listeners.get(name) ?? []) listener();
  });
  return made;
}

interface Index {
  byId: Map<string, unknown>;
  /** A list of the kind is being read and holds nothing yet: what it brings may name the id. */
  awaited: boolean;
}

/** Every record of a kind held under the account, by id; the latest read wins. */
function indexOf(client: QueryClient, account: AccountId, kind: Kind): Index {
  const store = storeOf(client);
  const name = kindKey(account, kind);
  let index = store.indexes.get(name);
  if (index) return index;
  index = { byId: new Map(), awaited: false };
  const all = client.getQueryCache().findAll({ queryKey: keys.kind(account, kind) });
  index.awaited = all.some(
    (query) => viewOf(query.queryKey) !== "one" && query.state.data === undefined && query.state.fetchStatus === "fetching",
  );
  const queries = all
    .filter((query) => query.state.data !== undefined)
    .sort((a, b) => a.state.dataUpdatedAt - b.state.dataUpdatedAt);
  const byId = index.byId;
  for (const query of queries) {
    const view = viewOf(query.queryKey);
    if (view === "one") byId.set(query.queryKey[3] as string, query.state.data);
    else for (const row of rowsOf(query.state.data as ListData<{ id: string }>)) byId.set(row.id, row);
  }
  store.indexes.set(name, index);
  return index;
}

export type Lookup<T> = { kind: "none" } | { kind: "found"; record: T } | { kind: "loading" } | { kind: "missing" };

/** The record of `id`: as held under the account, else read by id (only then). */
export function useRecordById<T>(kind: Kind, id: string | null | undefined): Lookup<T> {
  const client = useAtomValue(queryClientAtom);
  const account = useAtomValue(activeAccountIdAtom);
  const name = kindKey(account, kind);
  const subscribe = useCallback(
    (listener: () => void) => {
      const store = storeOf(client);
      let listeners = store.listeners.get(name);
      if (!listeners) store.listeners.set(name, (listeners = new Set()));
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    [client, name],
  );
  const held = useSyncExternalStore(subscribe, (): T | typeof AWAITED | undefined => {
    if (!id) return undefined;
    const index = indexOf(client, account, kind);
    const record = index.byId.get(id) as T | undefined;
    return record === undefined && index.awaited ? AWAITED : record;
  });
  // Only an id nothing under the known account holds, or is about to, reads its own record ("" never reads).
  const asked = useQuery(oneRecordOptions<T>(client, account, kind, id && account !== null && held === undefined ? id : ""), client);
  if (!id) return { kind: "none" };
  if (held === AWAITED) return { kind: "loading" };
  if (held !== undefined) return { kind: "found", record: held };
  if (asked.data !== undefined) return { kind: "found", record: asked.data };
  // A failed read has settled: the record is missing.
  return asked.isPending ? { kind: "loading" } : { kind: "missing" };
}
