// Renders a record screen the way the page does (fresh atom store and query
// cache, an active account) over procedures served on the fake shell.
import { QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import { createStore, Provider } from "jotai";
import { queryClientAtom } from "jotai-tanstack-query";
import type { ReactNode } from "react";
import { MemoryRouter } from "react-router";
import { vi } from "vitest";
import { createQueryClient } from "@/data/queryClient";
import { ACCOUNTS_KEY, ACTIVE_ACCOUNT_KEY } from "@/data/keys";
import { SidebarProvider } from "@/kit/sidebar";
import { Toaster } from "@/kit/sonner";
import type { FakeHost } from "@/shell/fakeHost";
import { account, serveAccounts } from "./nativeAccounts";
import type { ProcedureHandler } from "./rpcHost";

export const host = () => window.__QUORVEL__ as FakeHost;

/** The analytics events recorded so far, by name. */
export const trackedEvents = () =>
  host()
    .calls.filter((c) => c.cmd === "plugin:mixpanel|track")
    .map((c) => c.args.eventName);

export interface ScreenOptions {
  /** Failed queries end in error at once instead of after the page's retries. */
  retry?: boolean;
}

export function renderScreen(ui: ReactNode, procedures: Record<string, ProcedureHandler>, options: ScreenOptions = {}) {
  const main = account("acc-1", "Main", { is_active: true });
  const { requests } = serveAccounts(host(), [main], "acc-1", procedures);
  const client = createQueryClient();
  // The dashboard shows a screen only once the active account is known, as here.
  client.setQueryData(ACCOUNTS_KEY, [main]);
  client.setQueryData(ACTIVE_ACCOUNT_KEY, main);
  if (!options.retry) {
    const defaults = client.getDefaultOptions();
    client.setDefaultOptions({ ...defaults, queries: { ...defaults.queries, retry: false } });
  }
  const store = createStore();
  store.set(queryClientAtom, client);
  const view = render(
    <QueryClientProvider client={client}>
      <Provider store={store}>
        <MemoryRouter>
          <SidebarProvider>{ui}</SidebarProvider>
        </MemoryRouter>
        <Toaster />
      </Provider>
    </QueryClientProvider>,
  );
  /** The requests sent to one procedure, by their inputs. */
  const inputs = (path: string) => requests.filter((r) => r.params.path === path).map((r) => r.params.input);
  return { ...view, requests, inputs, store, client };
}

export interface FakeObserver {
  callback: IntersectionObserverCallback;
  options: IntersectionObserverInit | undefined;
  targets: Element[];
  disconnected: boolean;
}

/**
 * Replaces IntersectionObserver with one the test drives; `reveal()` reports every watched
 * element of every live observer as in view.
 */
export function fakeIntersectionObservers() {
  const observers: FakeObserver[] = [];
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      record: FakeObserver;
      constructor(callback: IntersectionObserverCallback, options?: IntersectionObserverInit) {
        this.record = { callback, options, targets: [], disconnected: false };
        observers.push(this.record);
      }
      observe(target: Element) {
        this.record.targets.push(target);
      }
      disconnect() {
        this.record.disconnected = true;
      }
    },
  );
  const live = () => observers.filter((o) => !o.disconnected);
  const reveal = () => {
    for (const o of live())
      o.callback(
        o.targets.map((target) => ({ isIntersecting: true, target }) as unknown as IntersectionObserverEntry),
        {} as IntersectionObserver,
      );
  };
  const watched = () => live().flatMap((o) => o.targets);
  return { observers, live, reveal, watched };
}

/**
 * A list procedure answering pages the way the native side does: `page_cursor` asks for the
 * `page_size` rows after the row of that id; else `page_number` and `page_size` pick a page;
 * without either the first `limit` rows.
 */
export function pagedRows<R>(all: R[]) {
  return (input: unknown) => {
    const { limit, page_size, page_number, page_cursor } = input as Record<
      "limit" | "page_size" | "page_number",
      number | null
    > & { page_cursor?: string | null };
    const size = page_size ?? 20;
    if (page_cursor) {
      const after = all.findIndex((row) => (row as { id?: string }).id === page_cursor) + 1;
      return all.slice(after, after + size);
    }
    if (page_number === null) return all.slice(0, limit ?? 20);
    return all.slice((page_number - 1) * size, page_number * size);
  };
}
