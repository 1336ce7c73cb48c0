// The lists of the page, all TanStack queries under the account's key scheme:
//  - an endless list (`pages`): pages read as the reader scrolls. Reading it again (a new
//    viewer, a change of its kind, Retry) costs one request: the first page is read and laid
//    over the rows held, which stay where they are. A further page is read by the same query
//    after any read under way, so the two never race;
//  - every record of a kind (`all`): for selects and names, page after page of 100 until a
//    short one; a read that fails goes on where it stopped when asked again;
//  - one record by id (`one`).
// A paging that does not advance ends the read with `PagingStalled`.
import type { Query, QueryClient, QueryFunctionContext, QueryKey, QueryObserverResult } from "@tanstack/react-query";
import { atom, useAtom, useAtomValue, type Atom, type PrimitiveAtom } from "jotai";
import { atomWithQuery, queryClientAtom } from "jotai-tanstack-query";
import { useCallback, useEffect, useMemo } from "react";
import { readFor } from "./accountScope";
import { activeAccountIdAtom } from "./accounts";
import { changeMark, overlay, type ListData } from "./confirmed";
import { keys, viewOf, type AccountId } from "./keys";
import {
  advance,
  ALL_RECORDS_PAGE_SIZE,
  FIRST_PAGE,
  kinds,
  idsOf,
  pageInput,
  pageSizeOf,
  type Kind,
  type PagePosition,
} from "./paging";
import { retryDelay, shouldRetryQuery } from "./queryClient";
import { rpcClient, type QueryKeyName } from "./rpcClient";
import type { CallFailure } from "./rpcError";

export type { ListData } from "./confirmed";

/** An endless list read this recently is not read again for a new viewer. */
const JUST_READ_MS = 2_000;

/** A read of every record older than this is read again when a select opens. */
export const ALL_RECORDS_FRESH_MS = 3 * 60 * 1000;

type Send = (procedure: string, ...input: unknown[]) => Promise<unknown>;
const send = rpcClient.query as unknown as Send;

const findQuery = (client: QueryClient, key: QueryKey) => client.getQueryCache().find({ queryKey: key, exact: true });

/** The rows of a list, in page order. */
export function rowsOf<R>(data: ListData<R> | undefined): R[] {
  return data ? data.pages.flat() : [];
}

// ---------------------------------------------------------------------------------------------
// Endless lists

/** The read an endless list's query runs now: its first page again, or the page after its rows. */
const moreReads = new WeakSet<Query>();
/** The last read of the list that failed was a further page. */
const failedMore = new WeakSet<Query>();

interface ListScope {
  client: QueryClient;
  account: AccountId;
  kind: Kind;
  key: QueryKey;
}

function readPage(scope: ListScope, input: unknown): Promise<unknown[]> {
  const procedure = kinds[scope.kind].list;
  return readFor(scope.client, scope.account, scope.key, () => send(procedure, input) as Promise<unknown[]>);
}

/** The first page read again, laid over the rows held: new records on top, the others where they are. */
function firstPageOver<R>(held: ListData<R> | undefined, fresh: R[], next: PagePosition | null): ListData<R> {
  if (!held || held.pages.length <= 1) return { pages: [fresh], next };
  const ids = new Set(fresh.map((row) => (row as { id: string }).id));
  const pages = held.pages.map((page) => page.filter((row) => !ids.has((row as { id: string }).id)));
  pages[0] = [...fresh, ...pages[0]];
  return { pages, next: held.next };
}

/** The id after which the next page starts: the last row held (a removed last row hands over to the one before). */
function cursorOf<R>(data: ListData<R>): string | null {
  for (let p = data.pages.length - 1; p >= 0; p -= 1) {
    const page = data.pages[p];
    if (page.length) return (page[page.length - 1] as { id: string }).id;
  }
  return data.next?.cursor ?? null;
}

async function readEndless<R>(scope: ListScope, filters: object): Promise<ListData<R>> {
  const { client, account, kind, key } = scope;
  const size = pageSizeOf(kind, filters);
  const query = findQuery(client, key);
  const mark = changeMark(client);
  const held = () => client.getQueryData<ListData<R>>(key);
  const start = held();
  if (query && moreReads.has(query) && start?.next) {
    const position = { number: start.next.number, cursor: cursorOf(start) };
    const page = (await readPage(scope, pageInput(kind, filters, position, size))) as R[];
    const now = held() ?? start;
    const next = advance(idsOf(rowsOf(now)), page, position, size);
    return { pages: [...now.pages, overlay(client, account, kind, page, mark)], next };
  }
  if (query) failedMore.delete(query);
  const page = (await readPage(scope, pageInput(kind, filters, FIRST_PAGE, size))) as R[];
  const next = advance(new Set(), page, FIRST_PAGE, size);
  return firstPageOver(held(), overlay(client, account, kind, page, mark), next);
}

/** Reads the page after an endless list's rows, after any read of it under way. */
export async function fetchMore(client: QueryClient, key: QueryKey): Promise<void> {
  for (;;) {
    const query = findQuery(client, key);
    if (!query) return;
    if (query.state.fetchStatus === "fetching") {
      // A further page goes after the rows the read under way settles on.
      await query.fetch(undefined, { cancelRefetch: false }).catch(() => undefined);
      continue;
    }
    if (!(query.state.data as ListData<unknown> | undefined)?.next) return;
    moreReads.add(query);
    failedMore.delete(query);
    try {
      await query.fetch(undefined, { cancelRefetch: false });
    } catch {
      failedMore.add(query);
    } finally {
      moreReads.delete(query);
    }
    return;
  }
}

/**
 * Reads an endless list's first page again after a change: one request. A further page under way
 * goes first (its rows are corrected on arrival); a first-page read under way serves.
 */
export async function readAgain(client: QueryClient, key: QueryKey): Promise<void> {
  const query = findQuery(client, key);
  if (!query) return;
  if (query.state.fetchStatus === "fetching") {
    const further = moreReads.has(query);
    await query.fetch(undefined, { cancelRefetch: false }).catch(() => undefined);
    if (!further) return;
  }
  await query.fetch(undefined, { cancelRefetch: false }).catch(() => undefined);
}

/** An endless list of a kind under the filters of `filtersAtom`, keyed `[account, kind, "pages", filters]`. */
export function endlessList<R>(kind: Kind, filtersAtom: Atom<object>) {
  const keyAtom = atom((get) => keys.pages(get(activeAccountIdAtom), kind, get(filtersAtom)));
  const queryAtom = atomWithQuery<ListData<R>>((get) => {
    const account = get(activeAccountIdAtom);
    const client = get(queryClientAtom);
    const filters = get(filtersAtom);
    const key = keys.pages(account, kind, filters);
    return {
      queryKey: key,
      queryFn: () => readEndless<R>({ client, account, kind, key }, filters),
      enabled: account !== null,
      // The viewers that subscribe as a screen opens share the answer just received.
      staleTime: JUST_READ_MS,
    };
  });
  return { kind, keyAtom, queryAtom };
}

export type EndlessList<R> = ReturnType<typeof endlessList<R>>;

/** What a screen reads of an endless list. */
export function useEndlessList<R>(list: EndlessList<R>) {
  const query = useAtomValue(list.queryAtom) as QueryObserverResult<ListData<R>, CallFailure>;
  const key = useAtomValue(list.keyAtom);
  const client = useAtomValue(queryClientAtom);
  // The same rows until the list changes: the table rebuilds its row model only then.
  const rows = useMemo(() => rowsOf(query.data), [query.data]);
  const cached = findQuery(client, key);
  const fetching = query.isFetching;
  const isFetchingNextPage = fetching && !!cached && moreReads.has(cached);
  const hasNextPage = !!query.data?.next;
  // A failure with rows to show (a further page, or the read again after a change) keeps the
  // rows; only a list that never loaded shows the screen's error view.
  const shown = query.data !== undefined;
  const error = shown ? null : query.error;
  const nextPageError = shown && !fetching ? query.error : null;
  const moreFailed = !!cached && failedMore.has(cached);
  const fetchNextPage = useCallback(() => {
    if (hasNextPage && !isFetchingNextPage && !nextPageError) void fetchMore(client, key);
  }, [client, key, hasNextPage, isFetchingNextPage, nextPageError]);
  const retryNextPage = useCallback(() => {
    if (moreFailed) void fetchMore(client, key);
    else void query.refetch({ cancelRefetch: false });
  }, [client, key, moreFailed, query]);
  const refetch = useCallback(() => query.refetch({ cancelRefetch: false }), [query]);
  return {
    rows,
    count: rows.length,
    isLoading: query.isPending,
    isInitialLoading: query.isPending && fetching,
    isFetching: fetching,
    isFetchingNextPage,
    hasNextPage,
    error,
    nextPageError,
    fetchNextPage,
    retryNextPage,
    refetch,
  };
}

// ---------------------------------------------------------------------------------------------
// Every record of a kind

interface Progress {
  rows: unknown[];
  position: PagePosition | null;
  /** The ids read so far. */
  seen: Set<string>;
  mark: number;
  /** Failures since the last page read. */
  failures: number;
  /** When the last page was read: a read left for long starts over. */
  at: number;
}

/** A read of every record that failed part-way: asked again, it goes on from the page that failed. */
const progressOf = new WeakMap<Query, Progress>();
const RESUMABLE_MS = 2 * 60 * 1000;

async function readAll<R>(scope: ListScope, context: QueryFunctionContext): Promise<ListData<R>> {
  const { client, account, kind, key } = scope;
  const query = findQuery(client, key);
  let progress = query ? progressOf.get(query) : undefined;
  if (!progress || Date.now() - progress.at > RESUMABLE_MS) {
    progress = { rows: [], position: FIRST_PAGE, seen: new Set(), mark: changeMark(client), failures: 0, at: Date.now() };
    if (query) progressOf.set(query, progress);
  }
  const size = ALL_RECORDS_PAGE_SIZE;
  let signal: AbortSignal | undefined;
  try {
    while (progress.position) {
      // Read only once a page has come: from then on the read stops when its viewers go (and
      // goes on from here when asked again).
      if (signal?.aborted) throw signal.reason;
      const page = await readPage(scope, pageInput(kind, {}, progress.position, size, "all"));
      signal = context.signal;
      const next = advance(progress.seen, page, progress.position, size);
      for (const row of page) {
        progress.rows.push(row);
        progress.seen.add((row as { id: string }).id);
      }
      progress.position = next;
      progress.failures = 0;
      progress.at = Date.now();
    }
  } catch (failure) {
    progress.failures += 1;
    if (query && !signal?.aborted && !shouldRetryQuery(0, failure)) progressOf.delete(query);
    throw failure;
  }
  if (query) progressOf.delete(query);
  return { pages: [overlay(client, account, kind, progress.rows as R[], progress.mark)], next: null };
}

/** Failures of the read since its last page: a long read slowed by rate limits is not given up. */
function failuresSincePage(client: QueryClient, key: QueryKey, fallback: number): number {
  const query = findQuery(client, key);
  const progress = query && progressOf.get(query);
  return progress ? Math.max(progress.failures - 1, 0) : fallback;
}

function allRecordsOptions<R>(client: QueryClient, account: AccountId, kind: Kind) {
  const key = keys.all(account, kind);
  return {
    queryKey: key,
    queryFn: (context: QueryFunctionContext) => readAll<R>({ client, account, kind, key }, context),
    enabled: account !== null,
    // Kept while a change of the kind is put into it; read again when a select opens and it is old.
    staleTime: ALL_RECORDS_FRESH_MS,
    refetchOnMount: false as const,
    retry: (count: number, failure: CallFailure) => shouldRetryQuery(failuresSincePage(client, key, count), failure),
    retryDelay: (count: number, failure: CallFailure) => retryDelay(failuresSincePage(client, key, count), failure),
  };
}

/** Every record of a kind, keyed `[account, kind, "all"]`. */
export function allRecordsAtom<R>(kind: Kind) {
  return atomWithQuery<ListData<R>>((get) => allRecordsOptions<R>(get(queryClientAtom), get(activeAccountIdAtom), kind));
}

export type AllRecordsAtom<R> = ReturnType<typeof allRecordsAtom<R>>;

const allAtoms = new Map<Kind, AllRecordsAtom<unknown>>();

/** The one atom of every record of a kind, shared by every select and lookup. */
export function allRecordsOf<R>(kind: Kind): AllRecordsAtom<R> {
  let made = allAtoms.get(kind);
  if (!made) allAtoms.set(kind, (made = allRecordsAtom<unknown>(kind)));
  return made as unknown as AllRecordsAtom<R>;
}

/**
 * Every record of a kind for a select: what is held is offered at once; when `open` turns true
 * and the read is older than a few minutes, it is read again in the background, the records held
 * offered meanwhile.
 */
export function useAllRecords<R>(kind: Kind, open = false) {
  const query = useAtomValue(allRecordsOf<R>(kind)) as QueryObserverResult<ListData<R>, CallFailure>;
  const rows = useMemo(() => rowsOf(query.data), [query.data]);
  const { isStale, refetch, isFetching } = query;
  useEffect(() => {
    if (open && isStale && !isFetching) void refetch({ cancelRefetch: false });
  }, [open, isStale, isFetching, refetch]);
  return { rows, isPending: query.isPending, isFetching, error: query.error };
}

// ---------------------------------------------------------------------------------------------
// One record by id

/**
 * The record of `id` as a list of its kind holds it, once the lists of its kind that are being
 * read for the first time (started beside the asker, as a screen opens) have answered.
 */
async function heldRecord(client: QueryClient, account: AccountId, kind: Kind, id: string): Promise<unknown> {
  await new Promise((started) => setTimeout(started, 0));
  const lists = () => client.getQueryCache().findAll({ queryKey: keys.kind(account, kind) }).filter((q) => viewOf(q.queryKey) !== "one");
  const first = lists().filter((q) => q.state.data === undefined && q.state.fetchStatus === "fetching");
  await Promise.all(first.map((q) => q.fetch(undefined, { cancelRefetch: false }).catch(() => undefined)));
  for (const query of lists()) {
    const found = rowsOf(query.state.data as ListData<{ id: string }> | undefined).find((row) => row.id === id);
    if (found) return found;
  }
  return undefined;
}

/** The read of one record of a kind by id, keyed `[account, kind, "one", id]`; "" never reads. */
export function oneRecordOptions<R>(client: QueryClient, account: AccountId, kind: Kind, id: string) {
  const procedure = kinds[kind].get as QueryKeyName;
  const key = keys.one(account, kind, id);
  return {
    queryKey: key,
    queryFn: async () =>
      ((await heldRecord(client, account, kind, id)) ?? (await readFor(client, account, key, () => send(procedure, id)))) as R,
    enabled: account !== null && id !== "" && !!procedure,
    // A record read by id is kept up to date by the changes made here.
    staleTime: 5 * 60 * 1000,
    gcTime: 10 * 60 * 1000,
  };
}

// ---------------------------------------------------------------------------------------------
// Filters

/** A filter record that lives as long as the page (it survives navigation and account switches). */
export function filtersAtom<F extends object>(defaults: F): PrimitiveAtom<F> {
  return atom<F>({ ...defaults });
}

/** The filters of a list that has none. */
export const noFiltersAtom = atom<Record<string, never>>({});

/** A kind's filter record: read, merge into, and put back to its defaults. */
export function useFilters<F extends object>(atomOfFilters: PrimitiveAtom<F>, defaults: F) {
  const [filters, setFilters] = useAtom(atomOfFilters);
  const updateFilters = useCallback(
    (changes: Partial<F>) => setFilters((current) => ({ ...(current ?? {}), ...changes }) as F),
    [setFilters],
  );
  const clearFilters = useCallback(() => setFilters({ ...defaults }), [setFilters, defaults]);
  return { filters, updateFilters, clearFilters };
}
