import type { QueryClient } from "@tanstack/react-query";
import { atomWithMutation, queryClientAtom } from "jotai-tanstack-query";
import { beginAccountSwitch, endAccountSwitch } from "./accountLedger";
import { reportMutationFailure } from "./failures";
import { isAllRecordsKey, isRecordKey, listKeyPrefixes } from "./queryKeys";
import { rpcClient, type MutationInput, type MutationKeyName, type MutationResult, type QueryKeyName } from "./rpcClient";
import type { CallFailure } from "./rpcError";
import { track } from "./track";

export type MutationVariables<K extends MutationKeyName> = [MutationInput<K>] extends [never] ? void : MutationInput<K>;

export interface RecordMutationSpec<K extends MutationKeyName, V = MutationVariables<K>> {
  procedure: K;
  /** Turns what the screen passes into the procedure's input ({id, updates} into [id, updates]). */
  input?: (variables: V) => MutationVariables<K>;
  /** Analytics event recorded after a successful call ("License Suspended"). */
  event?: string;
  /** Console text of a failure ("License suspension failed:"); none: the caller reports. */
  failureText?: string;
  /** List procedures whose plain and endless lists load again after success. */
  lists?: QueryKeyName[];
  /** Further key prefixes to load again (screens whose lists are keyed otherwise). */
  refetch?: unknown[][];
  /** Wait for the lists before the mutation counts as done (the account state). */
  awaitRefetch?: boolean;
  /** The call changes the account the native side serves (a switch). */
  switchesAccount?: boolean;
}

/**
 * From the moment a switch is asked for, the native side may answer any call for the new
 * account: the reads in flight stop and keep what they held, and every read of all records
 * counts as stale (the next viewer reads it again, showing the old records meanwhile).
 */
function startSwitch(client: QueryClient) {
  beginAccountSwitch(client);
  void client.cancelQueries({ predicate: (query) => isRecordKey(query.queryKey) });
  void client.invalidateQueries({ predicate: (query) => isAllRecordsKey(query.queryKey), refetchType: "none" });
}

/** A refused switch leaves the account as it was: what the start stopped is read again. */
function switchFailed(client: QueryClient) {
  endAccountSwitch(client);
  void client.refetchQueries({ predicate: (query) => isRecordKey(query.queryKey), type: "active" });
}

/** The one way every record change of the page is made. */
export function recordMutationAtom<K extends MutationKeyName, V = MutationVariables<K>>(spec: RecordMutationSpec<K, V>) {
  return atomWithMutation<MutationResult<K>, V, CallFailure>((get) => {
    const client = get(queryClientAtom);
    return {
      mutationFn: async (variables: V) => {
        const call = rpcClient.mutation as (key: string, ...input: unknown[]) => Promise<unknown>;
        const input = spec.input ? spec.input(variables) : variables;
        if (spec.switchesAccount) startSwitch(client);
        const result = input === undefined ? await call(spec.procedure) : await call(spec.procedure, input);
        if (spec.event) void track(spec.event);
        return result as MutationResult<K>;
      },
      onSuccess: () => {
        const prefixes = [...(spec.lists ?? []).flatMap(listKeyPrefixes), ...(spec.refetch ?? [])];
        const reloads = Promise.all(prefixes.map((queryKey) => client.invalidateQueries({ queryKey })));
        return spec.awaitRefetch ? reloads.then(() => undefined) : undefined;
      },
      onError: (failure: CallFailure) => {
        if (spec.switchesAccount) switchFailed(client);
        if (spec.failureText) reportMutationFailure(spec.failureText, failure);
      },
      // The reads of the active account (awaited on success) have ended the switch already; this
      // only covers their failure.
      onSettled: () => {
        if (spec.switchesAccount) endAccountSwitch(client);
      },
    };
  });
}
