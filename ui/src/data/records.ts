// The record queries of the screens: a plain query (one list or one record)
// and an endless list loaded in pages, both keyed by procedure, active
// account and filters, and both idle while no account is active.
import {
  keepPreviousData,
  type InfiniteData,
  type InfiniteQueryObserverResult,
  type QueryClient,
  type QueryKey,
  type QueryObserverResult,
} from "@tanstack/react-query";
import { atom, useAtom, useAtomValue, type Atom, type Getter, type PrimitiveAtom } from "jotai";
import { atomWithInfiniteQuery, atomWithQuery, queryClientAtom } from "jotai-tanstack-query";
import { useCallback, useMemo } from "react";
import { AccountChanged, callForAccount } from "./accountLedger";
import { activeAccountIdAtom } from "./accounts";
import { queryKey } from "./queryKeys";
import { rpcClient, type QueryInput, type QueryKeyName, type QueryResult } from "./rpcClient";
import type { CallFailure } from "./rpcError";

/** Records per page of every endless list. */
export const PAGE_SIZE = 20;

type Call = (key: string, ...input: unknown[]) => Promise<unknown>;
const sendQuery = rpcClient.query as unknown as Call;

// Requests in flight, per query cache, by account, procedure and input: a screen's plain list
// and the first page of its endless list ask the same question at the same moment (on opening,
// on a filter change, after a change of a record), and the service answers it once for both.
const inFlight = new WeakMap<QueryClient, Map<string, Promise<unknown>>>();

/**
 * Calls a query procedure for `account`; an identical call of the same cache and account still
 * running gives its answer. It is not sent, and its answer is dropped, unless that account is the
 * one the native side serves throughout (`AccountChanged`).
 */
export function sharedQuery(
  client: QueryClient,
  account: string | null,
  procedure: string,
  ...input: unknown[]
): Promise<unknown> {
  return callForAccount(client, account, () => {
    let running = inFlight.get(client);
    if (!running) inFlight.set(client, (running = new Map()));
    const calls = running;
    const key = JSON.stringify([account, procedure, ...input]);
    const pending = calls.get(key);
    if (pending) return pending;
    const call = sendQuery(procedure, ...input).finally(() => calls.delete(key));
    calls.set(key, call);
    return call;
  });
}

/** `sharedQuery` that is not sent once the query asking has been cancelled. */
export function pageQuery(
  client: QueryClient,
  account: string | null,
  signal: AbortSignal,
  procedure: string,
  input: unknown,
): Promise<unknown> {
  if (signal.aborted) return Promise.reject(signal.reason);
  return sharedQuery(client, account, procedure, input);
}

/**
 * Runs a query's fetch; when the active account changed under it, the fetch is cancelled rather
 * than failed: the query keeps what it held before, as if it had never started, and nothing of
 * another account is stored under its key.
 */
export function droppedOnAccountChange<T>(client: QueryClient, key: QueryKey, fetch: () => Promise<T>): Promise<T> {
  return fetch().catch((failure: unknown) => {
    if (failure instanceof AccountChanged) void client.cancelQueries({ queryKey: key, exact: true });
    throw failure;
  });
}

/** Where a page of a list starts: the first page by number, each further one after a record. */
export interface PagePosition {
  /** 1 for the first page; counts the pages loaded. */
  number: number;
  /** The id of the last record of the page before; null for the first page. */
  cursor: string | null;
}

export const FIRST_PAGE: PagePosition = { number: 1, cursor: null };

/**
 * The input of the page at `position`, from the input built for its number. The first page is
 * asked for exactly as the plain list is; a further one follows the last record received, as the
 * service serves page numbers up to 100 only.
 */
export function inputAt<I extends object>(input: I, position: PagePosition): I {
  if (position.cursor === null) return input;
  return { ...input, page_number: null, page_cursor: position.cursor };
}

/** The page after `lastPage`, when it came back full: it follows its last record. None otherwise. */
export function nextPage(
  lastPage: readonly unknown[],
  position: PagePosition,
  pageSize: number,
): PagePosition | undefined {
  if (lastPage.length !== pageSize || pageSize === 0) return undefined;
  const last = lastPage[lastPage.length - 1] as { id: string };
  return { number: position.number + 1, cursor: last.id };
}

export interface RecordQuerySpec<K extends QueryKeyName, P> {
  procedure: K;
  /** What the key holds after the account: a filter record or a record id; none for a bare query. */
  params?: (get: Getter) => P;
  /** The procedure's input, from the params; the params unchanged when not given. */
  input?: (params: P) => QueryInput<K>;
  /** The query sends no input at all. */
  noInput?: boolean;
  /** While a new key loads: the previous result ("previous"), or an empty list first ("empty-list"). */
  placeholder?: "previous" | "empty-list";
  /** Further condition beyond an active account (such as an id being chosen). */
  enabled?: (params: P) => boolean;
}

/** A plain query of one list or one record. */
export function recordQueryAtom<K extends QueryKeyName, P = undefined>(spec: RecordQuerySpec<K, P>) {
  return atomWithQuery<QueryResult<K>>((get) => {
    const account = get(activeAccountIdAtom);
    const client = get(queryClientAtom);
    const params = spec.params ? spec.params(get) : (undefined as P);
    const input = spec.input ? spec.input(params) : params;
    const placeholderData =
      spec.placeholder === "empty-list"
        ? (previous: QueryResult<K> | undefined) => previous ?? ([] as unknown as QueryResult<K>)
        : spec.placeholder === "previous"
          ? keepPreviousData
          : undefined;
    return {
      queryKey: queryKey(spec.procedure, { account, params }),
      queryFn: ({ queryKey: key }) =>
        droppedOnAccountChange(client, key, () =>
          spec.noInput
            ? sharedQuery(client, account, spec.procedure)
            : sharedQuery(client, account, spec.procedure, input ?? null),
        ) as Promise<QueryResult<K>>,
      enabled: account !== null && (spec.enabled ? spec.enabled(params) : true),
      placeholderData: placeholderData as never,
    };
  });
}

export interface EndlessListSpec<K extends QueryKeyName, F> {
  procedure: K;
  filtersAtom: Atom<F>;
  /** The input of one page by its number; a further page is then sent after the last record received. */
  pageInput: (filters: F, pageNumber: number, pageSize: number) => QueryInput<K>;
  /** Records per page; PAGE_SIZE when not given or when it gives 0. */
  pageSize?: (filters: F) => number | null | undefined;
}

/** Records per page of an endless list under these filters. */
function pageSizeOf<K extends QueryKeyName, F>(spec: EndlessListSpec<K, F>, filters: F): number {
  return spec.pageSize?.(filters) || PAGE_SIZE;
}

/**
 * A kind's plain list: the first page of its endless list, asked for with the very input of
 * that page, so that while both are shown one request answers both. Beside its endless list
 * (a screen's dialogs beside its table) it starts from the page that list holds rather than
 * asking for it again; everything that reloads one reloads both at once, as one request.
 */
export function firstPageAtom<K extends QueryKeyName, F>(spec: EndlessListSpec<K, F>) {
  return atomWithQuery<QueryResult<K>>((get) => {
    const account = get(activeAccountIdAtom);
    const client = get(queryClientAtom);
    const filters = get(spec.filtersAtom);
    const input = spec.pageInput(filters, FIRST_PAGE.number, pageSizeOf(spec, filters));
    const endlessKey = queryKey(spec.procedure, { account, infinite: true, params: filters });
    const endless = () => client.getQueryCache().find<InfiniteData<QueryResult<K>, PagePosition>>({ queryKey: endlessKey, exact: true });
    return {
      queryKey: queryKey(spec.procedure, { account, params: filters }),
      queryFn: ({ queryKey: key }) =>
        droppedOnAccountChange(client, key, () => sharedQuery(client, account, spec.procedure, input)) as Promise<
          QueryResult<K>
        >,
      enabled: account !== null,
      initialData: () => endless()?.state.data?.pages[0],
      initialDataUpdatedAt: () => endless()?.state.dataUpdatedAt,
      refetchOnMount: (query) => {
        const list = endless();
        const shown = !!list && list.getObserversCount() > 0 && list.state.data !== undefined;
        return !(shown && query.state.dataUpdatedAt >= list.state.dataUpdatedAt);
      },
      placeholderData: ((previous: QueryResult<K> | undefined) => previous ?? []) as never,
    };
  });
}

/**
 * An endless list: the first page by number, each further one after the last record of the page
 * before, and a further one only after a full page. Its pages stop at an account switch (the
 * query's signal) and are never stored under an account that did not answer them.
 */
export function endlessListAtom<K extends QueryKeyName, F>(spec: EndlessListSpec<K, F>) {
  return atomWithInfiniteQuery<
    QueryResult<K>,
    CallFailure,
    InfiniteData<QueryResult<K>, PagePosition>,
    unknown[],
    PagePosition
  >((get) => {
    const account = get(activeAccountIdAtom);
    const client = get(queryClientAtom);
    const filters = get(spec.filtersAtom);
    const size = pageSizeOf(spec, filters);
    return {
      queryKey: queryKey(spec.procedure, { account, infinite: true, params: filters }),
      queryFn: ({ pageParam, signal, queryKey: key }) =>
        droppedOnAccountChange(client, key, () =>
          pageQuery(
            client,
            account,
            signal,
            spec.procedure,
            inputAt(spec.pageInput(filters, pageParam.number, size) as object, pageParam),
          ),
        ) as Promise<QueryResult<K>>,
      initialPageParam: FIRST_PAGE,
      getNextPageParam: (lastPage, _pages, lastPageParam) => nextPage(lastPage as unknown[], lastPageParam, size),
      enabled: account !== null,
    };
  });
}

/** The rows of all loaded pages, in page order. */
export function flattenPages<R>(data: InfiniteData<R[], unknown> | undefined): R[] {
  return data ? data.pages.flat() : [];
}

/** What a screen reads of a plain list. */
export function useRecordList<R>(queryAtom: Atom<QueryObserverResult<R[], CallFailure>>) {
  const query = useAtomValue(queryAtom);
  const rows = query.data ?? [];
  return {
    rows,
    count: rows.length,
    isLoading: query.isPending,
    isInitialLoading: query.isPending && query.isFetching,
    isFetching: query.isFetching,
    error: query.error,
    refetch: query.refetch,
  };
}

/** What a screen reads of an endless list. */
export function useEndlessList<R>(
  listAtom: Atom<InfiniteQueryObserverResult<InfiniteData<R[], PagePosition>, CallFailure>>,
) {
  const query = useAtomValue(listAtom);
  // The same rows until a page arrives: the table rebuilds its row model only then.
  const rows = useMemo(() => flattenPages(query.data), [query.data]);
  const { hasNextPage, isFetchingNextPage, isFetchNextPageError, fetchNextPage: fetchNext, refetch } = query;
  // A failure with rows to show (a further page, or the reload after a change) keeps the rows;
  // only a list that never loaded shows the screen's error view.
  const shown = query.data !== undefined;
  const error = shown ? null : query.error;
  const nextPageError = shown && !query.isFetching ? query.error : null;
  const fetchNextPage = useCallback(() => {
    if (hasNextPage && !isFetchingNextPage && !nextPageError) void fetchNext();
  }, [hasNextPage, isFetchingNextPage, nextPageError, fetchNext]);
  const retryNextPage = useCallback(() => {
    if (isFetchNextPageError) void fetchNext();
    else void refetch();
  }, [isFetchNextPageError, fetchNext, refetch]);
  return {
    rows,
    count: rows.length,
    isLoading: query.isPending,
    isInitialLoading: query.isPending && query.isFetching,
    isFetching: query.isFetching,
    isFetchingNextPage,
    hasNextPage,
    error,
    nextPageError,
    fetchNextPage,
    retryNextPage,
    refetch,
  };
}

/** The filters of a list that has none: every page of it asks for the same records. */
export const noFiltersAtom = atom<Record<string, never>>({});

/** The paging members of a list that pages by number and size alone. */
export function pagingInput(_filters: unknown, page_number: number, page_size: number) {
  return { limit: null, page_size, page_number, page_cursor: null };
}

/** A kind's filter record: read, merge into, and put back to its defaults. */
export function useFilters<F extends object>(filtersAtom: PrimitiveAtom<F>, defaults: F) {
  const [filters, setFilters] = useAtom(filtersAtom);
  const updateFilters = useCallback(
    (changes: Partial<F>) => setFilters((current) => ({ ...(current ?? {}), ...changes }) as F),
    [setFilters],
  );
  const clearFilters = useCallback(() => setFilters({ ...defaults }), [setFilters, defaults]);
  return { filters, updateFilters, clearFilters };
}

/** A filter record that lives as long as the page (it survives navigation and account switches). */
export function filtersAtom<F extends object>(defaults: F): PrimitiveAtom<F> {
  return atom<F>({ ...defaults });
}

/** The input of an update procedure: the pair {id, updates} as the list [id, updates]. */
export function idAndUpdates<U>({ id, updates }: { id: string; updates: U }): [string, U] {
  return [id, updates];
}
