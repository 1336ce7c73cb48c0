import type { QueryKeyName } from "./rpcClient";

export interface QueryKeyScope {
  /** The active account's stored id; part of the key only, never sent. */
  account: string | null | undefined;
  /** The endless (paged) form of a list. */
  infinite?: boolean;
  /** The filter record of a list, or the id of one record. */
  params?: unknown;
}

/**
 * Builds every query key of the page: the procedure key ("_infinite" appended
 * for an endless list), then the active account's id, then filters or an id.
 * Without a scope (the two account queries) the key is the procedure alone.
 */
export function queryKey(procedure: QueryKeyName, scope?: QueryKeyScope): unknown[] {
  if (!scope) return [procedure];
  const name = scope.infinite ? `${procedure}_infinite` : procedure;
  const key: unknown[] = [name, scope.account ?? null];
  if (scope.params !== undefined) key.push(scope.params);
  return key;
}

/** The prefixes that match every key of a list procedure, plain and endless. */
export function listKeyPrefixes(procedure: QueryKeyName): unknown[][] {
  return [[procedure], [`${procedure}_infinite`]];
}

/** What the key of every record of a kind holds after the account (see `allRecordsQueryAtom`). */
export const ALL_RECORDS = "all-records";

/** A key of the service account's data: every key but the account queries' (the procedure alone). */
export function isRecordKey(key: readonly unknown[]): boolean {
  return key.length > 1;
}

/** The key of a read of every record of a kind. */
export function isAllRecordsKey(key: readonly unknown[]): boolean {
  return key.length === 3 && key[2] === ALL_RECORDS;
}
