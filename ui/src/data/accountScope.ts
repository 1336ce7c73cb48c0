// The one place that scopes the page's data by account. The native side always answers for its
// own active account, so a call made during a switch, or answered after one, may hold another
// account's records: such an answer is never stored under the account that asked. Once the
// active account reads as another one, everything held under the old one is cancelled and removed.
import type { QueryClient, QueryKey } from "@tanstack/react-query";
import type { AccountConfig } from "@/bindings";
import { ACTIVE_ACCOUNT_KEY, isAccountDataKey, keys, type AccountId } from "./keys";

interface Ledger {
  /** A switch has been asked for and the active account has not been read since. */
  switching: boolean;
  /** Counts the switches started: an answer to a call made before the last one is not trusted. */
  epoch: number;
  /** The account the last read of the active account named; undefined before the first one. */
  confirmed?: AccountId;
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

/** The id of the account the native side serves; undefined while a switch is under way. */
export function servedAccount(client: QueryClient): AccountId | undefined {
  const ledger = ledgerOf(client);
  if (ledger.switching) return undefined;
  if (ledger.confirmed !== undefined) return ledger.confirmed;
  return client.getQueryData<AccountConfig | null>(ACTIVE_ACCOUNT_KEY)?.id ?? null;
}

/**
 * A switch is asked for: from now on the native side may answer any call for the new account.
 * The reads in flight stop and keep what they held (a refused switch reads them again).
 */
export function beginSwitch(client: QueryClient): void {
  const ledger = ledgerOf(client);
  ledger.switching = true;
  ledger.epoch += 1;
  void client.cancelQueries({ predicate: (query) => isAccountDataKey(query.queryKey) });
}

/** The switch was refused: the account stays as it was, and what the start stopped is read again. */
export function switchRefused(client: QueryClient): void {
  ledgerOf(client).switching = false;
  void client.refetchQueries({ predicate: (query) => isAccountDataKey(query.queryKey), type: "active" });
}

/** The switch has settled: the read of the active account has said which one is served. */
export function switchSettled(client: QueryClient): void {
  ledgerOf(client).switching = false;
}

/** The current epoch, to be handed back to `activeAccountRead` when a read of the active account answers. */
export function accountEpoch(client: QueryClient): number {
  return ledgerOf(client).epoch;
}

/**
 * The active-account read asked for in `epoch` answered `account`. When no switch has started
 * since, that is the served account, and the switch is over before the new account's queries
 * start. An account that changed (by a switch of ours or not) drops the calls in flight and
 * everything held under the old account.
 */
export function activeAccountRead(client: QueryClient, epoch: number, account: AccountId): void {
  const ledger = ledgerOf(client);
  if (ledger.epoch !== epoch) return;
  const previous = ledger.confirmed;
  if (previous !== undefined && previous !== account) {
    if (!ledger.switching) ledger.epoch += 1;
    void client.cancelQueries({ queryKey: keys.account(previous) });
    client.removeQueries({ queryKey: keys.account(previous) });
  }
  ledger.confirmed = account;
  ledger.switching = false;
}

/** Whether a call made for `account` at `epoch` may still be stored. */
export function stillServed(client: QueryClient, account: AccountId, epoch: number): boolean {
  return ledgerOf(client).epoch === epoch && servedAccount(client) === account;
}

/**
 * Runs one read for `account` under the query `key`: not sent unless that account is served, and
 * its answer kept only if the account stayed served throughout. (The query's abort signal is not
 * read: a query whose signal was read is cancelled when its viewers change hands, as a screen
 * opens, and would be asked for twice.) Otherwise the query is cancelled
 * rather than failed: it keeps what it held before, as if it had never started.
 */
export async function readFor<T>(client: QueryClient, account: AccountId, key: QueryKey, call: () => Promise<T>): Promise<T> {
  const epoch = ledgerOf(client).epoch;
  const dropped = () => {
    void client.cancelQueries({ queryKey: key, exact: true });
    return new AccountChanged();
  };
  if (servedAccount(client) !== account) throw dropped();
  const answer = await call();
  if (!stillServed(client, account, epoch)) throw dropped();
  return answer;
}
