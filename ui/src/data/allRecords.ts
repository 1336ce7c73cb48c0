// Every record of a list procedure, for the forms' selects and the screens' lookups: page after
// page until a page comes back short, each page after the last record of the one before (the
// service numbers pages up to 100 only). Keyed under the procedure and the account, so the changes
// that reload a kind's lists make it stale too; kept until then, not read again at each opening.
import { atomWithQuery, queryClientAtom } from "jotai-tanstack-query";
import { ShellUnavailableError } from "@/shell/host";
import { AccountChanged } from "./accountLedger";
import { activeAccountIdAtom } from "./accounts";
import { isFinalRefusal, retryDelay } from "./queryClient";
import { ALL_RECORDS, queryKey } from "./queryKeys";
import { droppedOnAccountChange, FIRST_PAGE, inputAt, nextPage, pageQuery, type PagePosition } from "./records";
import type { QueryInput, QueryKeyName, QueryResult } from "./rpcClient";

/** The largest page the service hands out. */
export const ALL_RECORDS_PAGE_SIZE = 100;

/** Guards against a service that never hands out a short page (a million records). */
const MAX_PAGES = 10_000;

/** Attempts of one page: waits of 1, 2, 4, 8, 16, 30 and 30 seconds between them. */
export const PAGE_ATTEMPTS = 8;

/** A failure that asking again may cure (a rate limit, a dropped connection, a busy service). */
function passing(failure: unknown): boolean {
  return !(failure instanceof AccountChanged || failure instanceof ShellUnavailableError || isFinalRefusal(failure));
}

/** Waits `ms`, or rejects as soon as `signal` aborts. */
export function pause(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) return reject(signal.reason);
    const timer = setTimeout(() => {
      signal?.removeEventListener("abort", stop);
      resolve();
    }, ms);
    const stop = () => {
      clearTimeout(timer);
      reject(signal?.reason);
    };
    signal?.addEventListener("abort", stop, { once: true });
  });
}

export interface ReadOptions {
  /** Stops the read (between pages and during a wait). */
  signal?: AbortSignal;
  /** How a wait before another attempt is made; `pause` unless a test says otherwise. */
  wait?: (ms: number, signal?: AbortSignal) => Promise<void>;
}

/**
 * Reads the pages of `pageSize` records from the first until one holds fewer; their records in
 * order. A page that fails for a passing reason is asked for again after a growing wait (the
 * pages before it are kept), so a rate limit slows the read down instead of failing it.
 */
export async function readAllPages<R>(
  readPage: (position: PagePosition) => Promise<R[]>,
  pageSize: number,
  { signal, wait = pause }: ReadOptions = {},
): Promise<R[]> {
  const all: R[] = [];
  let position: PagePosition | undefined = FIRST_PAGE;
  for (let read = 0; position && read < MAX_PAGES; read += 1) {
    let page: R[];
    for (let attempt = 1; ; attempt += 1) {
      try {
        page = await readPage(position);
        break;
      } catch (failure) {
        if (attempt >= PAGE_ATTEMPTS || !passing(failure) || signal?.aborted) throw failure;
        await wait(retryDelay(attempt - 1), signal);
      }
    }
    for (const record of page) all.push(record);
    position = nextPage(page, position, pageSize);
  }
  return all;
}

export interface AllRecordsSpec<K extends QueryKeyName> {
  procedure: K;
  /** The input of one page of every record, by its number; further pages follow the last record. */
  pageInput: (pageNumber: number, pageSize: number) => QueryInput<K>;
}

export function allRecordsQueryAtom<K extends QueryKeyName>(spec: AllRecordsSpec<K>) {
  return atomWithQuery<QueryResult<K>>((get) => {
    const account = get(activeAccountIdAtom);
    const client = get(queryClientAtom);
    return {
      queryKey: queryKey(spec.procedure, { account, params: ALL_RECORDS }),
      queryFn: ({ signal, queryKey: key }) =>
        droppedOnAccountChange(client, key, () =>
          readAllPages(
            (position) =>
              pageQuery(
                client,
                account,
                signal,
                spec.procedure,
                inputAt(spec.pageInput(position.number, ALL_RECORDS_PAGE_SIZE) as object, position),
              ) as Promise<unknown[]>,
            ALL_RECORDS_PAGE_SIZE,
            { signal },
          ),
        ) as Promise<QueryResult<K>>,
      enabled: account !== null,
      // Fresh until a change of the kind or a switch of account says otherwise; a read again
      // keeps offering the records held meanwhile.
      staleTime: Infinity,
      // Each page is tried again on its own; trying the whole read again would start it over.
      retry: false,
    };
  });
}
