// Every record of a list procedure, for the forms' selects: page after page until a page comes
// back short. Keyed under the procedure, so the changes that reload a kind's lists reload it too.
import { atomWithQuery } from "jotai-tanstack-query";
import { activeAccountIdAtom } from "./accounts";
import { queryKey } from "./queryKeys";
import { rpcClient, type QueryInput, type QueryKeyName, type QueryResult } from "./rpcClient";

/** The largest page the service hands out. */
export const ALL_RECORDS_PAGE_SIZE = 100;

/** Guards against a service that never hands out a short page (a million records). */
const MAX_PAGES = 10_000;

type Call = (key: string, ...input: unknown[]) => Promise<unknown>;
const callQuery = rpcClient.query as unknown as Call;

/** Reads pages 1, 2, ... of `pageSize` records until one holds fewer; their records in order. */
export async function readAllPages<R>(readPage: (pageNumber: number) => Promise<R[]>, pageSize: number): Promise<R[]> {
  const all: R[] = [];
  for (let pageNumber = 1; pageNumber <= MAX_PAGES; pageNumber += 1) {
    const page = await readPage(pageNumber);
    all.push(...page);
    if (page.length < pageSize) break;
  }
  return all;
}

export interface AllRecordsSpec<K extends QueryKeyName> {
  procedure: K;
  /** The input of one page of every record. */
  pageInput: (pageNumber: number, pageSize: number) => QueryInput<K>;
}

export function allRecordsQueryAtom<K extends QueryKeyName>(spec: AllRecordsSpec<K>) {
  return atomWithQuery<QueryResult<K>>((get) => {
    const account = get(activeAccountIdAtom);
    return {
      queryKey: queryKey(spec.procedure, { account, params: "all-records" }),
      queryFn: () =>
        readAllPages(
          (pageNumber) =>
            callQuery(spec.procedure, spec.pageInput(pageNumber, ALL_RECORDS_PAGE_SIZE)) as Promise<unknown[]>,
          ALL_RECORDS_PAGE_SIZE,
        ) as Promise<QueryResult<K>>,
      enabled: account !== null,
    };
  });
}
