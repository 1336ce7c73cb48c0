// A change the service confirmed shows at once wherever its record shows: the answer replaces
// the row in every list and lookup of its kind, a removal takes the row out, a new record goes
// to the top of the lists it belongs to. A read that was under way when the change was
// confirmed may carry the record as it was: its rows are corrected on arrival.
import type { Query, QueryClient } from "@tanstack/react-query";
import { keys, viewOf, type AccountId } from "./keys";
import type { Kind } from "./paging";

/** What a list holds: its rows page by page, and where a further page starts. */
export interface ListData<R> {
  pages: R[][];
  /** Where the page after the last one starts; null once a page came back short. */
  next: { number: number; cursor: string | null } | null;
}

export type Change =
  | { type: "put"; record: { id: string } }
  | { type: "create"; record: { id: string } }
  | { type: "remove"; id: string };

interface Confirmed {
  mark: number;
  /** The record as confirmed; null once removed. */
  record: { id: string } | null;
}

interface Registry {
  mark: number;
  byKind: Map<string, Map<string, Confirmed>>;
}

/** Changes remembered per kind, for the reads that were under way when they were confirmed. */
const REMEMBERED = 500;

const registries = new WeakMap<QueryClient, Registry>();

function registryOf(client: QueryClient): Registry {
  let registry = registries.get(client);
  if (!registry) registries.set(client, (registry = { mark: 0, byKind: new Map() }));
  return registry;
}

const kindKey = (account: AccountId, kind: Kind) => `${account ?? ""}\u0000${kind}`;

/** The moment a read starts, in confirmed changes: the changes after it are laid over its answer. */
export function changeMark(client: QueryClient): number {
  return registryOf(client).mark;
}

/** The rows of an answer read since `mark`, with every change confirmed after that mark laid over them. */
export function overlay<R>(client: QueryClient, account: AccountId, kind: Kind, rows: R[], mark: number): R[] {
  const registry = registryOf(client);
  if (registry.mark === mark) return rows;
  const changes = registry.byKind.get(kindKey(account, kind));
  if (!changes) return rows;
  const out: R[] = [];
  for (const row of rows) {
    const confirmed = changes.get((row as { id: string }).id);
    if (!confirmed || confirmed.mark <= mark) out.push(row);
    else if (confirmed.record) out.push(confirmed.record as R);
  }
  return out;
}

function remember(client: QueryClient, account: AccountId, kind: Kind, id: string, record: { id: string } | null) {
  const registry = registryOf(client);
  registry.mark += 1;
  const key = kindKey(account, kind);
  let changes = registry.byKind.get(key);
  if (!changes) registry.byKind.set(key, (changes = new Map()));
  changes.delete(id);
  changes.set(id, { mark: registry.mark, record });
  if (changes.size > REMEMBERED) changes.delete(changes.keys().next().value as string);
}

const idOf = (row: unknown) => (row as { id: string }).id;

/** A list's filters name nothing to narrow by: a new record of the kind belongs at its top. */
function unfiltered(key: readonly unknown[]): boolean {
  if (viewOf(key) === "all") return true;
  const filters = key[3];
  if (!filters || typeof filters !== "object") return true;
  return Object.entries(filters).every(
    ([member, value]) => member === "limit" || member.startsWith("page_") || value === null || value === undefined || value === "" || value === false,
  );
}

/** The list with the change made; the same object when it holds nothing the change touches. */
export function changedList<R>(data: ListData<R>, change: Change, atTop: boolean): ListData<R> {
  const id = change.type === "remove" ? change.id : change.record.id;
  for (let p = 0; p < data.pages.length; p += 1) {
    const at = data.pages[p].findIndex((row) => idOf(row) === id);
    if (at < 0) continue;
    const page = [...data.pages[p]];
    if (change.type === "remove") page.splice(at, 1);
    else page[at] = change.record as R;
    const pages = [...data.pages];
    pages[p] = page;
    return { ...data, pages };
  }
  if (change.type !== "create" || !atTop) return data;
  const pages = data.pages.length ? [[change.record as R, ...data.pages[0]], ...data.pages.slice(1)] : [[change.record as R]];
  return { ...data, pages };
}

/**
 * Puts a confirmed change wherever its record shows under `account`: every list of the kind and
 * the lookup of its id. The age of what is held stays as it was: a put is no read.
 */
export function putEverywhere(client: QueryClient, account: AccountId, kind: Kind, change: Change): void {
  const id = change.type === "remove" ? change.id : change.record.id;
  remember(client, account, kind, id, change.type === "remove" ? null : change.record);
  const queries: Query[] = client.getQueryCache().findAll({ queryKey: keys.kind(account, kind) });
  for (const query of queries) {
    const key = query.queryKey;
    const view = viewOf(key);
    const updatedAt = query.state.dataUpdatedAt;
    if (view === "one") {
      if (key[3] !== id) continue;
      if (change.type === "remove") client.removeQueries({ queryKey: key, exact: true });
      else client.setQueryData(key, change.record, { updatedAt });
    } else if (view === "pages" || view === "all") {
      const data = query.state.data as ListData<unknown> | undefined;
      if (!data) continue;
      const changed = changedList(data, change, unfiltered(key));
      if (changed !== data) client.setQueryData(key, changed, { updatedAt });
    }
  }
}
