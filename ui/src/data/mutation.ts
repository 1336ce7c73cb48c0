import { atomWithMutation, queryClientAtom } from "jotai-tanstack-query";
import { reportMutationFailure } from "./failures";
import { listKeyPrefixes } from "./queryKeys";
import { rpcClient, type MutationInput, type MutationKeyName, type MutationResult, type QueryKeyName } from "./rpcClient";
import type { CallFailure } from "./rpcError";
import { track } from "./track";

export type MutationVariables<K extends MutationKeyName> = [MutationInput<K>] extends [never] ? void : MutationInput<K>;

export interface RecordMutationSpec<K extends MutationKeyName> {
  procedure: K;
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
}

/** The one way every record change of the page is made. */
export function recordMutationAtom<K extends MutationKeyName>(spec: RecordMutationSpec<K>) {
  return atomWithMutation<MutationResult<K>, MutationVariables<K>, CallFailure>((get) => {
    const client = get(queryClientAtom);
    return {
      mutationFn: async (variables: MutationVariables<K>) => {
        const call = rpcClient.mutation as (key: string, ...input: unknown[]) => Promise<unknown>;
        const result = variables === undefined ? await call(spec.procedure) : await call(spec.procedure, variables);
        if (spec.event) void track(spec.event);
        return result as MutationResult<K>;
      },
      onSuccess: () => {
        const prefixes = [...(spec.lists ?? []).flatMap(listKeyPrefixes), ...(spec.refetch ?? [])];
        const reloads = Promise.all(prefixes.map((queryKey) => client.invalidateQueries({ queryKey })));
        return spec.awaitRefetch ? reloads.then(() => undefined) : undefined;
      },
      onError: (failure: CallFailure) => {
        if (spec.failureText) reportMutationFailure(spec.failureText, failure);
      },
    };
  });
}
