// The one key scheme of the page's data: every key of the service account's data starts with the
// account, then the kind, then the view and its inputs. A switch removes one prefix; a change
// reaches every view of its kind through one prefix.
import type { Kind } from "./paging";

/** The stored id of the account whose data a key holds; null while none is active. */
export type AccountId = string | null;

export const keys = {
  account: (account: AccountId) => [account] as const,
  kind: (account: AccountId, kind: Kind) => [account, kind] as const,
  /** An endless list under its filters. */
  pages: (account: AccountId, kind: Kind, filters: object) => [account, kind, "pages", filters] as const,
  /** Every record of a kind (selects, names). */
  all: (account: AccountId, kind: Kind) => [account, kind, "all"] as const,
  /** One record by id. */
  one: (account: AccountId, kind: Kind, id: string) => [account, kind, "one", id] as const,
  /** What the account's service can do (product codes). */
  info: (account: AccountId, name: string) => [account, "service_info", name] as const,
};

/** The two account queries: not under any account. */
export const ACCOUNTS_KEY = ["settings.get_accounts"] as const;
export const ACTIVE_ACCOUNT_KEY = ["settings.get_active_account"] as const;

/** A key of the service account's data (every key but the two account queries). */
export function isAccountDataKey(key: readonly unknown[]): boolean {
  return key.length > 1;
}

export type View = "pages" | "all" | "one";

/** The view a key of the account's data names, if any. */
export function viewOf(key: readonly unknown[]): View | undefined {
  const view = key[2];
  return view === "pages" || view === "all" || view === "one" ? view : undefined;
}
