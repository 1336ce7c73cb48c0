// Records named by id elsewhere (a licence's owner, product and policy), looked up one way for
// every kind: the record as any list or lookup of its kind under the account holds it, else read
// by id. A confirmed change reaches every list and lookup (`putEverywhere`), so a name shown
// from it follows at once.
import type { QueryCacheNotifyEvent, QueryClient } from "@tanstack/react-query";
import { atom, useAtomValue } from "jotai";
import { queryClientAtom } from "jotai-tanstack-query";
import { useCallback, useEffect, useSyncExternalStore } from "react";
import { activeAccountIdAtom } from "./accounts";
import type { ListData } from "./confirmed";
import { isAccountDataKey, keys, viewOf, type AccountId } from "./keys";
import { oneRecordOptions, rowsOf } from "./lists";
import type { Kind } from "./paging";
import { retryDelay, shouldRetryQuery } from "./queryClient";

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
  /** Reads by id that hold nothing: under way, or failed. */
  asked: Map<string, "reading" | "failed">;
  /** The lookups handed out, one per id, so that a viewer sees the same one until something changes. */
  found: Map<string, Lookup<unknown>>;
}

/** Every record of a kind held under the account, by id; the latest read wins. */
function indexOf(client: QueryClient, account: AccountId, kind: Kind): Index {
  const store = storeOf(client);
  const name = kindKey(account, kind);
  let index = store.indexes.get(name);
  if (index) return index;
  index = { byId: new Map(), awaited: false, asked: new Map(), found: new Map() };
  const all = client.getQueryCache().findAll({ queryKey: keys.kind(account, kind) });
  for (const query of all) {
    const { data, fetchStatus, status } = query.state;
    if (data !== undefined) continue;
    if (viewOf(query.queryKey) !== "one") index.awaited ||= fetchStatus === "fetching";
    else if (fetchStatus === "fetching" || status === "error")
      index.asked.set(query.queryKey[3] as string, fetchStatus === "fetching" ? "reading" : "failed");
  }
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

const NONE: Lookup<never> = { kind: "none" };
const LOADING: Lookup<never> = { kind: "loading" };
/** Loading, and nothing reads it yet: the viewer asks for it by id. */
const UNASKED: Lookup<never> = { kind: "loading" };
const MISSING: Lookup<never> = { kind: "missing" };

function lookupIn(index: Index, id: string): Lookup<unknown> {
  const record = index.byId.get(id);
  if (record !== undefined) {
    let found = index.found.get(id);
    if (!found) index.found.set(id, (found = { kind: "found", record }));
    return found;
  }
  if (index.awaited) return LOADING;
  const asked = index.asked.get(id);
  return asked === "failed" ? MISSING : asked === "reading" ? LOADING : UNASKED;
}

/** The client and the account, read once per viewer. */
const scopeAtom = atom((get) => ({ client: get(queryClientAtom), account: get(activeAccountIdAtom) }));

/**
 * The record of `id`: as held under the account, else read by id (only then, and once for every
 * viewer of the id). A few hooks only: a long table has one of these in every row.
 */
export function useRecordById<T>(kind: Kind, id: string | null | undefined): Lookup<T> {
  const { client, account } = useAtomValue(scopeAtom);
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
  const lookup = useSyncExternalStore(subscribe, () => (id ? lookupIn(indexOf(client, account, kind), id) : NONE));
  useEffect(() => {
    if (lookup === UNASKED && id && account !== null) {
      const options = oneRecordOptions(client, account, kind, id);
      void client.prefetchQuery({ ...options, retry: shouldRetryQuery, retryDelay });
    }
  }, [lookup, client, account, kind, id]);
  return lookup as Lookup<T>;
}
