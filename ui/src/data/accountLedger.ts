// Which account the native side serves, as far as the page knows. The native side always answers
// for its own active account, so a call made during a switch, or answered after one, may hold
// another account's records: such an answer must never be stored under the account that asked.
import type { QueryClient } from "@tanstack/react-query";
import type { AccountConfig } from "@/bindings";
import { queryKey } from "./queryKeys";

interface Ledger {
  /** A switch has been asked for and the active account has not been read since. */
  switching: boolean;
  /** Counts the switches started: an answer to a call made before the last one is not trusted. */
  epoch: number;
  /** The account the last read of the active account named; undefined before the first one. */
  confirmed?: string | null;
}

const ledgers = new WeakMap<QueryClient, Ledger>();

function ledgerOf(client: QueryClient): Ledger {
  let ledger = ledgers.get(client);
  if (!ledger) ledgers.set(client, (ledger = { switching: false, epoch: 0 }));
  return ledger;
}

/** A call dropped because the active account changed (or was changing) while it ran. */
export class AccountChanged extends Error {
  constructor() {
    super("The active account changed while the records were read");
    this.name = "AccountChanged";
  }
}

const ACTIVE_ACCOUNT_KEY = queryKey("settings.get_active_account");

/** The id of the account the native side serves; undefined while a switch is under way. */
export function servedAccount(client: QueryClient): string | null | undefined {
  const ledger = ledgerOf(client);
  if (ledger.switching) return undefined;
  if (ledger.confirmed !== undefined) return ledger.confirmed;
  return client.getQueryData<AccountConfig | null>(ACTIVE_ACCOUNT_KEY)?.id ?? null;
}

/** Marks a switch under way: calls of the old account made from now on, or answered later, are dropped. */
export function beginAccountSwitch(client: QueryClient): void {
  const ledger = ledgerOf(client);
  ledger.switching = true;
  ledger.epoch += 1;
}

/** The switch has settled (or failed): the cached active account is the served one again. */
export function endAccountSwitch(client: QueryClient): void {
  ledgerOf(client).switching = false;
}

/** The current epoch, to be handed back to `activeAccountRead` when a read of the active account answers. */
export function accountEpoch(client: QueryClient): number {
  return ledgerOf(client).epoch;
}

/**
 * The active-account read asked for in `epoch` answered `account`. When no switch has started
 * since, that is the served account, and the switch is over before the new account's queries
 * start. An account that changed without a switch of ours (the active one removed) still drops
 * the calls in flight.
 */
export function activeAccountRead(client: QueryClient, epoch: number, account: string | null): void {
  const ledger = ledgerOf(client);
  if (ledger.epoch !== epoch) return;
  if (ledger.confirmed !== undefined && ledger.confirmed !== account && !ledger.switching) ledger.epoch += 1;
  ledger.confirmed = account;
  ledger.switching = false;
}

/**
 * Runs one call for `account`: refused before it is sent unless that account is served, and its
 * answer dropped unless the account stayed served throughout.
 */
export async function callForAccount<T>(client: QueryClient, account: string | null, call: () => Promise<T>): Promise<T> {
  if (servedAccount(client) !== account) throw new AccountChanged();
  const epoch = ledgerOf(client).epoch;
  const answer = await call();
  if (ledgerOf(client).epoch !== epoch || servedAccount(client) !== account) throw new AccountChanged();
  return answer;
}
