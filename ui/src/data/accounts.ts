import { atom, useAtomValue, useSetAtom } from "jotai";
import { atomWithQuery, queryClientAtom } from "jotai-tanstack-query";
import { useEffect } from "react";
import type { AccountConfig } from "@/bindings";
import { accountEpoch, activeAccountRead } from "./accountScope";
import { ACCOUNTS_KEY, ACTIVE_ACCOUNT_KEY } from "./keys";
import { recordMutationAtom } from "./mutation";
import { rpcClient } from "./rpcClient";
import { forConsole } from "./rpcError";

/** The licensing service's public API address: the default of a new account. */
export const PUBLIC_API_URL = "https://api.keygen.sh";

export const accountsQueryAtom = atomWithQuery(() => ({
  queryKey: ACCOUNTS_KEY,
  queryFn: () => rpcClient.query("settings.get_accounts"),
}));

export const activeAccountQueryAtom = atomWithQuery((get) => {
  const client = get(queryClientAtom);
  return {
    queryKey: ACTIVE_ACCOUNT_KEY,
    queryFn: async () => {
      const epoch = accountEpoch(client);
      const active = await rpcClient.query("settings.get_active_account");
      // The served account is known again before the new account's queries start.
      activeAccountRead(client, epoch, active?.id ?? null);
      return active;
    },
  };
});

const accountState = {
  refetch: [ACCOUNTS_KEY, ACTIVE_ACCOUNT_KEY],
  awaitRefetch: true,
};

export const addAccountMutationAtom = recordMutationAtom({ procedure: "settings.add_account", ...accountState });
export const removeAccountMutationAtom = recordMutationAtom({ procedure: "settings.remove_account", ...accountState });
export const switchAccountMutationAtom = recordMutationAtom({
  procedure: "settings.switch_account",
  event: "Account Switched",
  switchesAccount: true,
  ...accountState,
});

/** The active account's stored id, for the keys of every record query. */
export const activeAccountIdAtom = atom((get) => get(activeAccountQueryAtom).data?.id ?? null);

const autoSelectRunningAtom = atom(false);

/**
 * Makes the first stored account active when accounts exist but none is.
 * Yields the account it activated, or nothing.
 */
export const autoSelectFirstAccountAtom = atom(null, async (get, set): Promise<AccountConfig | undefined> => {
  const accounts = get(accountsQueryAtom);
  const active = get(activeAccountQueryAtom);
  if (get(autoSelectRunningAtom)) return undefined;
  if (accounts.data === undefined || active.data === undefined) return undefined;
  // Both answers must be current: after a removal the active account may already read "none"
  // while the list still names the account just removed.
  if (accounts.isFetching || active.isFetching) return undefined;
  if (active.data !== null || accounts.data.length === 0) return undefined;
  const first = accounts.data[0];
  set(autoSelectRunningAtom, true);
  try {
    await get(switchAccountMutationAtom).mutateAsync({ account_id: first.id });
    return first;
  } finally {
    set(autoSelectRunningAtom, false);
  }
});

export function useAccounts() {
  const accountsQuery = useAtomValue(accountsQueryAtom);
  const activeQuery = useAtomValue(activeAccountQueryAtom);
  const addAccount = useAtomValue(addAccountMutationAtom);
  const removeAccount = useAtomValue(removeAccountMutationAtom);
  const switchAccount = useAtomValue(switchAccountMutationAtom);
  const autoSelect = useSetAtom(autoSelectFirstAccountAtom);

  const accounts = accountsQuery.data ?? [];
  const activeAccount = activeQuery.data ?? null;
  const hasAccounts = accounts.length > 0;
  const isLoading = accountsQuery.isPending || activeQuery.isPending;
  const settled = !accountsQuery.isFetching && !activeQuery.isFetching;
  const error = accountsQuery.error ?? activeQuery.error ?? null;

  useEffect(() => {
    if (hasAccounts && !activeAccount && !isLoading && settled) {
      autoSelect().catch((failure: unknown) => console.error("Failed to auto-select account:", forConsole(failure)));
    }
  }, [hasAccounts, activeAccount, isLoading, settled, autoSelect]);

  return { accounts, activeAccount, hasAccounts, isLoading, error, addAccount, removeAccount, switchAccount };
}
