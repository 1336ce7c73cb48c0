import { render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { describe, expect, it, vi } from "vitest";
import { App } from "@/app/App";
import type { FakeHost } from "@/shell/fakeHost";
import type { RpcRequest } from "./rpcClient";

describe("the account state at start-up", () => {
  it("asks for the account list and the active account together, before either answer", async () => {
    const host = window.__QUORVEL__ as FakeHost;
    const sent: string[] = [];
    // A native side that takes its time: nothing is answered during this test.
    host.handle("plugin:event|emit", (args) => {
      if (args.event === "rpc:transport") sent.push((args.payload as RpcRequest).params.path);
      return null;
    });
    render(
      <MemoryRouter>
        <App />
      </MemoryRouter>,
    );
    await vi.waitFor(() => expect(sent).toHaveLength(2), { timeout: 10_000 });
    expect([...sent].sort()).toEqual(["settings.get_accounts", "settings.get_active_account"]);
    expect(screen.getByText("Loading...")).toBeInTheDocument();
  });
});
