// A small stand-in for the native account procedures, served over the fake shell.
import type { AccountConfig, AddAccountRequest, AccountIdRequest } from "@/bindings";
import type { FakeHost } from "@/shell/fakeHost";
import { NativeRefusal, serveRpc, type ProcedureHandler } from "./rpcHost";

export function account(id: string, name: string, extra: Partial<AccountConfig> = {}): AccountConfig {
  return {
    id,
    name,
    account_id: `${name.toLowerCase()}-acct`,
    token: "",
    domain: "https://api.keygen.sh",
    token_kind: null,
    permissions: [],
    is_active: false,
    ...extra,
  };
}

export function serveAccounts(
  host: FakeHost,
  initial: AccountConfig[],
  activeId: string | null,
  overrides: Record<string, ProcedureHandler> = {},
) {
  const state = { accounts: [...initial], activeId };
  const notFound = (id: string) => new NativeRefusal(404, `Account with id '${id}' not found`);
  const requests = serveRpc(host, {
    "settings.get_accounts": () => [...state.accounts].sort((a, b) => (a.name < b.name ? -1 : 1)),
    "settings.get_active_account": () => state.accounts.find((a) => a.id === state.activeId) ?? null,
    "settings.add_account": (input) => {
      const req = input as AddAccountRequest;
      const id = `new-${state.accounts.length + 1}`;
      state.accounts.push(account(id, req.name, { account_id: req.account_id, domain: req.domain }));
      if (!state.activeId) state.activeId = id;
      return { success: true, message: "Account added successfully" };
    },
    "settings.switch_account": (input) => {
      const id = (input as AccountIdRequest).account_id;
      if (!state.accounts.some((a) => a.id === id)) throw notFound(id);
      state.activeId = id;
      return { success: true, message: "Account switched successfully" };
    },
    "settings.remove_account": (input) => {
      const id = (input as AccountIdRequest).account_id;
      if (!state.accounts.some((a) => a.id === id)) throw notFound(id);
      state.accounts = state.accounts.filter((a) => a.id !== id);
      if (state.activeId === id) state.activeId = state.accounts[0]?.id ?? null;
      return { success: true, message: "Account removed successfully" };
    },
    ...overrides,
  });
  return { state, requests };
}
