import type { QueryClient, QueryKey } from "@tanstack/react-query";
import { atomWithMutation, queryClientAtom } from "jotai-tanstack-query";
import { accountEpoch, beginSwitch, servedAccount, stillServed, switchRefused, switchSettled } from "./accountScope";
import { putEverywhere, type Change } from "./confirmed";
import { reportMutationFailure } from "./failures";
import { keys, viewOf, type AccountId } from "./keys";
import { readAgain } from "./lists";
import type { Kind } from "./paging";
import { rpcClient, type MutationInput, type MutationKeyName, type MutationResult } from "./rpcClient";
import type { CallFailure } from "./rpcError";
import { track } from "./track";

export type MutationVariables<K extends MutationKeyName> = [MutationInput<K>] extends [never] ? void : MutationInput<K>;

/**
 * What a confirmed change does where its kind shows: `put` the answer in place of its record,
 * `create` the answer at the top of the kind's lists, `remove` the record the input names.
 */
export type Effect = "put" | "create" | "remove";

export interface RecordMutationSpec<K extends MutationKeyName, V = MutationVariables<K>> {
  procedure: K;
  /** Turns what the screen passes into the procedure's input ({id, updates} into [id, updates]). */
  input?: (variables: V) => MutationVariables<K>;
  /** Analytics event recorded after a successful call ("License Suspended"). */
  event?: string;
  /** Console text of a failure ("License suspension failed:"); none: the caller reports. */
  failureText?: string;
  /** The kind of record the call changes, and how. */
  changes?: { kind: Kind; effect: Effect };
  /** Queries read again after success (the account state). */
  refetch?: QueryKey[];
  /** Wait for those reads before the mutation counts as done. */
  awaitRefetch?: boolean;
  /** The call changes the account the native side serves (a switch). */
  switchesAccount?: boolean;
}

/** The id a call's input names: the id itself, or the first of an [id, ...] pair. */
function idIn(input: unknown): string | undefined {
  if (typeof input === "string") return input;
  if (Array.isArray(input) && typeof input[0] === "string") return input[0];
  return undefined;
}

/**
 * After a confirmed change of `kind`: the answer is put wherever the record shows, the kind's
 * endless lists count as stale (a new viewer reads their first page again), and the lists shown
 * now read their first page again: a request or two, however far the reader has scrolled.
 */
export function changeConfirmed(client: QueryClient, account: AccountId, kind: Kind, change: Change): Promise<void> {
  putEverywhere(client, account, kind, change);
  const lists = { queryKey: keys.kind(account, kind), predicate: (q: { queryKey: QueryKey }) => viewOf(q.queryKey) === "pages" };
  void client.invalidateQueries({ ...lists, refetchType: "none" });
  const shown = client.getQueryCache().findAll({ ...lists, type: "active" });
  return Promise.all(shown.map((query) => readAgain(client, query.queryKey))).then(() => undefined);
}

interface Call {
  account: AccountId | undefined;
  epoch: number;
}

/** The one way every record change of the page is made. */
export function recordMutationAtom<K extends MutationKeyName, V = MutationVariables<K>>(spec: RecordMutationSpec<K, V>) {
  return atomWithMutation<MutationResult<K>, V, CallFailure, Call>((get) => {
    const client = get(queryClientAtom);
    return {
      // The account the call was made for: its answer is put under that account only.
      onMutate: () => ({ account: servedAccount(client), epoch: accountEpoch(client) }),
      mutationFn: async (variables: V) => {
        const call = rpcClient.mutation as (key: string, ...input: unknown[]) => Promise<unknown>;
        const input = spec.input ? spec.input(variables) : variables;
        if (spec.switchesAccount) beginSwitch(client);
        const result = input === undefined ? await call(spec.procedure) : await call(spec.procedure, input);
        if (spec.event) void track(spec.event);
        return result as MutationResult<K>;
      },
      onSuccess: (result, variables, context) => {
        const changes = spec.changes;
        if (changes && context && context.account !== undefined && stillServed(client, context.account, context.epoch)) {
          const input = spec.input ? spec.input(variables) : variables;
          const id = idIn(input);
          const record = result as { id?: unknown } | null;
          const change: Change | null =
            changes.effect === "remove"
              ? id !== undefined
                ? { type: "remove", id }
                : null
              : record && typeof record.id === "string"
                ? { type: changes.effect, record: record as { id: string } }
                : null;
          if (change) void changeConfirmed(client, context.account, changes.kind, change);
        }
        const reloads = Promise.all((spec.refetch ?? []).map((queryKey) => client.invalidateQueries({ queryKey })));
        return spec.awaitRefetch ? reloads.then(() => undefined) : undefined;
      },
      onError: (failure: CallFailure) => {
        if (spec.switchesAccount) switchRefused(client);
        if (spec.failureText) reportMutationFailure(spec.failureText, failure);
      },
      // The reads of the active account (awaited on success) have ended the switch already; this
      // only covers their failure.
      onSettled: () => {
        if (spec.switchesAccount) switchSettled(client);
      },
    };
  });
}

/** The input of an update procedure: the pair {id, updates} as the list [id, updates]. */
export function idAndUpdates<U>({ id, updates }: { id: string; updates: U }): [string, U] {
  return [id, updates];
}
