// How every list of the page asks the service for a page: one table of the kinds, read by one
// function. The first page goes by number; a further one after the last record received, as the
// service numbers pages up to 100 only.
import type { QueryInput, QueryKeyName } from "./rpcClient";

/** Records per page of every endless list unless its filters say otherwise. */
export const PAGE_SIZE = 20;

/** The largest page the service hands out: what a read of every record asks for. */
export const ALL_RECORDS_PAGE_SIZE = 100;

/** The record kinds of the service the page lists. */
export type Kind = "license" | "machine" | "policy" | "product" | "user" | "webhook_endpoint" | "webhook_event";

interface KindPaging {
  /** The list procedure. */
  list: QueryKeyName;
  /** The one-record procedure, for a record no list holds. */
  get?: QueryKeyName;
  /** The filter member that sets the page size (0 or none: PAGE_SIZE). */
  sizeFrom?: "limit" | "page_size";
  /** What goes as `limit` beside a page of an endless list: the page size, the filters' own, or none. */
  limit: "size" | "filters" | "none";
}

/** Each kind's list, and how its pages are asked for. */
export const kinds: Record<Kind, KindPaging> = {
  license: { list: "license.list_licenses", sizeFrom: "page_size", limit: "filters" },
  machine: { list: "machine.list_machines", sizeFrom: "limit", limit: "size" },
  policy: { list: "policy.list_policies", get: "policy.get_policy", sizeFrom: "limit", limit: "size" },
  product: { list: "product.list_products", get: "product.get_product", sizeFrom: "limit", limit: "size" },
  user: { list: "user.list_users", get: "user.get_user", sizeFrom: "limit", limit: "size" },
  webhook_endpoint: { list: "webhook_endpoint.list_webhook_endpoints", limit: "none" },
  webhook_event: { list: "webhook_events.list_webhook_events", limit: "none" },
};

/** Records per page of a kind's endless list under these filters. */
export function pageSizeOf(kind: Kind, filters: object): number {
  const member = kinds[kind].sizeFrom;
  const size = member ? (filters as Record<string, unknown>)[member] : null;
  return typeof size === "number" && size > 0 ? size : PAGE_SIZE;
}

/** Where a page of a list starts: the first page by number, each further one after a record. */
export interface PagePosition {
  /** 1 for the first page; counts the pages read. */
  number: number;
  /** The id of the last record of the pages before; null for the first page. */
  cursor: string | null;
}

export const FIRST_PAGE: PagePosition = { number: 1, cursor: null };

// Unset, empty and false all mean "no filter" to a list.
const unsetAsNull = (value: unknown) => (value === undefined || value === "" || value === false ? null : value);

/**
 * The input of one page: every filter member as set (or null), then the paging members. A read of
 * every record (`all`) sends no `limit`.
 */
export function pageInput<K extends QueryKeyName>(
  kind: Kind,
  filters: object,
  position: PagePosition,
  size: number,
  view: "pages" | "all" = "pages",
): QueryInput<K> {
  const input: Record<string, unknown> = {};
  for (const [member, value] of Object.entries(filters)) input[member] = unsetAsNull(value);
  const rule = kinds[kind].limit;
  input.limit =
    view === "all" || rule === "none" ? null : rule === "size" ? size : ((filters as { limit?: number | null }).limit ?? null);
  input.page_size = size;
  input.page_number = position.cursor === null ? position.number : null;
  input.page_cursor = position.cursor;
  return input as QueryInput<K>;
}

/** A paging that does not advance: asking on would get the same records again, for ever. */
export class PagingStalled extends Error {
  constructor() {
    super("The service kept answering with records already listed; the rest of the list could not be read");
    this.name = "PagingStalled";
  }
}

/**
 * Takes a page received at `position` after the records `seen` (every id the list holds) and
 * says where the next page starts (none after a short page), after the last record received. A
 * page holding an id already received (a cursor already used is one) or an empty id stops the
 * list with `PagingStalled`.
 */
export function advance(seen: ReadonlySet<string>, page: readonly unknown[], position: PagePosition, size: number): PagePosition | null {
  const inPage = new Set<string>();
  let last = "";
  for (const record of page) {
    const id = (record as { id?: unknown }).id;
    if (typeof id !== "string" || id === "" || seen.has(id) || inPage.has(id)) throw new PagingStalled();
    inPage.add(id);
    last = id;
  }
  const full = size > 0 && page.length >= size;
  return full ? { number: position.number + 1, cursor: last } : null;
}

/** The ids of the rows held. */
export function idsOf(rows: readonly unknown[]): Set<string> {
  return new Set(rows.map((row) => (row as { id: string }).id));
}
