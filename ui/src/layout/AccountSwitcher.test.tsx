import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, useLocation } from "react-router";
import { describe, expect, it, vi } from "vitest";
import { App } from "@/app/App";
import type { FakeHost } from "@/shell/fakeHost";
import { account, serveAccounts } from "@/test/nativeAccounts";
import { NativeRefusal } from "@/test/rpcHost";
import { switchedPath } from "./AccountSwitcher";

describe("switchedPath", () => {
  it.each([
    ["/dashboard/a/licenses", "/dashboard/b/licenses"],
    ["/dashboard/a", "/dashboard/b"],
    ["/dashboard/a/", "/dashboard/b"],
    ["/somewhere", "/dashboard/b"],
  ])("%s -> %s", (from, to) => {
    expect(switchedPath(from, "b")).toBe(to);
  });
});

let path = "";
function LocationProbe() {
  path = useLocation().pathname;
  return null;
}

describe("AccountSwitcher", () => {
  it("switches from one account's settings to the other's and records it once", async () => {
    const host = window.__QUORVEL__ as FakeHost;
    const { requests } = serveAccounts(host, [account("id-ada", "Ada"), account("id-bob", "Bob")], "id-ada");
    render(
      <MemoryRouter initialEntries={["/dashboard/id-ada/settings"]}>
        <App />
        <LocationProbe />
      </MemoryRouter>,
    );
    const trigger = await screen.findByRole("combobox");
    expect(trigger).toHaveTextContent("Ada");
    await userEvent.click(trigger);
    expect(await screen.findByText("Accounts")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("menuitem", { name: /Bob/ }));
    await vi.waitFor(() => expect(path).toBe("/dashboard/id-bob/settings"), { timeout: 10_000 });
    expect(requests.filter((r) => r.params.path === "settings.switch_account").map((r) => r.params.input)).toEqual([
      { account_id: "id-bob" },
    ]);
    expect(host.calls.filter((c) => c.cmd === "plugin:mixpanel|track").map((c) => c.args)).toEqual([
      { eventName: "Account Switched", properties: {} },
    ]);
  });

  it("says so in a toast when the switch is refused, and stays where it was", async () => {
    const host = window.__QUORVEL__ as FakeHost;
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    serveAccounts(host, [account("id-ada", "Ada"), account("id-bob", "Bob")], "id-ada", {
      "settings.switch_account": () => {
        throw new NativeRefusal(500, "Failed to save settings");
      },
    });
    render(
      <MemoryRouter initialEntries={["/dashboard/id-ada/settings"]}>
        <App />
        <LocationProbe />
      </MemoryRouter>,
    );
    await userEvent.click(await screen.findByRole("combobox"));
    await userEvent.click(await screen.findByRole("menuitem", { name: /Bob/ }));
    expect(await screen.findByText("Failed to switch account", {}, { timeout: 10_000 })).toBeInTheDocument();
    expect(path).toBe("/dashboard/id-ada/settings");
    expect(screen.getByRole("combobox")).toHaveTextContent("Ada");
    log.mockRestore();
  });
});
