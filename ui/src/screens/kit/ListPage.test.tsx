import { act, render, screen, waitFor } from "@testing-library/react";
import { createStore, Provider } from "jotai";
import { queryClientAtom } from "jotai-tanstack-query";
import { describe, expect, it } from "vitest";
import { ACTIVE_ACCOUNT_KEY } from "@/data/keys";
import { createQueryClient } from "@/data/queryClient";
import { SidebarProvider } from "@/kit/sidebar";
import { account } from "@/test/nativeAccounts";
import { ListPage } from "./ListPage";

describe("ListPage", () => {
  it("opens each account's list at the top, not where the other account's list was scrolled", async () => {
    const client = createQueryClient();
    client.setQueryData(ACTIVE_ACCOUNT_KEY, account("acc-1", "Main"));
    const store = createStore();
    store.set(queryClientAtom, client);
    render(
      <Provider store={store}>
        <SidebarProvider>
          <ListPage title="Licenses" isInitialLoading={false} error={null} skeleton={null} errorView={null}>
          <div data-testid="scroller" style={{ overflow: "auto", height: 100 }} />
          </ListPage>
        </SidebarProvider>
      </Provider>,
    );
    const first = await screen.findByTestId("scroller");
    first.scrollTop = 500;
    // Scrolled within one account, the list stays where the reader left it.
    expect(screen.getByTestId("scroller")).toBe(first);
    act(() => client.setQueryData(ACTIVE_ACCOUNT_KEY, account("acc-2", "Other")));
    await waitFor(() => expect(screen.getByTestId("scroller")).not.toBe(first));
    const other = screen.getByTestId("scroller");
    expect(other.scrollTop).toBe(0);
  });
});
