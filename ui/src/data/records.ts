// The record queries of the screens: a plain query (one list or one record)
// and an endless list loaded in pages, both keyed by procedure, active
// account and filters, and both idle while no account is active.
import {
  keepPreviousData,
  type InfiniteData,
  type InfiniteQueryObserverResult,
  type QueryClient,
  type QueryObserverResult,
} from "@tanstack/react-query";
import { atom, useAtom, useAtomValue, type Atom, type Getter, type PrimitiveAtom } from "jotai";
import { atomWithInfiniteQuery, atomWithQuery, queryClientAtom } from "jotai-tanstack-query";
import { useCallback, useMemo } from "react";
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

/** Calls a query procedure; an identical call of the same cache and account still running gives its answer. */
export function sharedQuery(
  client: QueryClient,
  account: string | null,
  procedure: string,
  ...input: unknown[]
): Promise<unknown> {
  let running = inFlight.get(client);
  if (!running) inFlight.set(client, (running = new Map()));
  const calls = running;
  const key = JSON.stringify([account, procedure, ...input]);
  const pending = calls.get(key);
  if (pending) return pending;
  const call = sendQuery(procedure, ...input).finally(() => calls.delete(key));
  calls.set(key, call);
  return call;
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
      queryFn: () =>
        (spec.noInput
          ? sharedQuery(client, account, spec.procedure)
          : sharedQuery(client, account, spec.procedure, input ?? null)) as Promise<QueryResult<K>>,
      enabled: account !== null && (spec.enabled ? spec.enabled(params) : true),
      placeholderData: placeholderData as never,
    };
  });
}

export interface EndlessListSpec<K extends QueryKeyName, F> {
  procedure: K;
  filtersAtom: Atom<F>;
  /** The input of one page. */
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
    const input = spec.pageInput(filters, 1, pageSizeOf(spec, filters));
    const endlessKey = queryKey(spec.procedure, { account, infinite: true, params: filters });
    const endless = () => client.getQueryCache().find<InfiniteData<QueryResult<K>, number>>({ queryKey: endlessKey, exact: true });
    return {
      queryKey: queryKey(spec.procedure, { account, params: filters }),
      queryFn: () => sharedQuery(client, account, spec.procedure, input) as Promise<QueryResult<K>>,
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

/** The page after `lastPage`, when it came back full; none otherwise. */
export function nextPageNumber(lastPage: readonly unknown[], pageNumber: number, pageSize: number): number | undefined {
  return lastPage.length === pageSize ? pageNumber + 1 : undefined;
}

/** An endless list: pages from 1, a further one only after a full page. */
export function endlessListAtom<K extends QueryKeyName, F>(spec: EndlessListSpec<K, F>) {
  return atomWithInfiniteQuery<QueryResult<K>, CallFailure, InfiniteData<QueryResult<K>, number>, unknown[], number>(
    (get) => {
      const account = get(activeAccountIdAtom);
      const client = get(queryClientAtom);
      const filters = get(spec.filtersAtom);
      const size = pageSizeOf(spec, filters);
      return {
        queryKey: queryKey(spec.procedure, { account, infinite: true, params: filters }),
        queryFn: ({ pageParam }) =>
          sharedQuery(client, account, spec.procedure, spec.pageInput(filters, pageParam, size)) as Promise<
            QueryResult<K>
          >,
        initialPageParam: 1,
        getNextPageParam: (lastPage, _pages, lastPageParam) =>
          nextPageNumber(lastPage as unknown[], lastPageParam, size),
        enabled: account !== null,
      };
    },
  );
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
  listAtom: Atom<InfiniteQueryObserverResult<InfiniteData<R[], number>, CallFailure>>,
) {
  const query = useAtomValue(listAtom);
  // The same rows until a page arrives: the table rebuilds its row model only then.
  const rows = useMemo(() => flattenPages(query.data), [query.data]);
  const { hasNextPage, isFetchingNextPage, fetchNextPage: fetchNext } = query;
  const fetchNextPage = useCallback(() => {
    if (hasNextPage && !isFetchingNextPage) void fetchNext();
  }, [hasNextPage, isFetchingNextPage, fetchNext]);
  return {
    rows,
    count: rows.length,
    isLoading: query.isPending,
    isInitialLoading: query.isPending && query.isFetching,
    isFetching: query.isFetching,
    isFetchingNextPage,
    hasNextPage,
    error: query.error,
    fetchNextPage,
    refetch: query.refetch,
  };
}

/** The filters of a list that has none: every page of it asks for the same records. */
export const noFiltersAtom = atom<Record<string, never>>({});

/** The paging members of a list that pages by number and size alone. */
export function pagingInput(_filters: unknown, page_number: number, page_size: number) {
  return { limit: null, page_size, page_number };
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
