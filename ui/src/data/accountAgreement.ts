import type { AccountConfig } from "@/bindings";

/**
 * Whether the account list and the active account describe one moment. After a
 * removal the two refetch separately, and for a while the active account may
 * still be the one just removed from the list; routing on such a pair would
 * send the page back and forth between "/" and the removed account's pages.
 */
export function accountsAgree(accounts: readonly AccountConfig[], activeAccount: AccountConfig | null): boolean {
  return activeAccount === null || accounts.some((a) => a.id === activeAccount.id);
}
