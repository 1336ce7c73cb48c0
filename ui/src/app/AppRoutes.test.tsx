import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeHost } from "@/shell/fakeHost";
import { account, serveAccounts } from "@/test/nativeAccounts";
import { NativeRefusal } from "@/test/rpcHost";
import { App } from "./App";

const host = () => window.__QUORVEL__ as FakeHost;
const commands = (cmd: string) => host().calls.filter((c) => c.cmd === cmd);

let path = "";
function LocationProbe() {
  path = useLocation().pathname;
  return null;
}

function renderAt(start: string) {
  return render(
    <MemoryRouter initialEntries={[start]}>
      <App />
      <LocationProbe />
    </MemoryRouter>,
  );
}

const ada = account("id-ada", "Ada");
const bob = account("id-bob", "Bob");

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("routes and start-up", () => {
  it("starts with no account: shows the window once, 'Loading...', then the welcome card at '/'", async () => {
    serveAccounts(host(), [], null);
    renderAt("/licenses");
    expect(screen.getByText("Loading...")).toBeInTheDocument();
    // The window is not shown while it would paint the loading view.
    expect(commands("plugin:window|show")).toEqual([]);
    expect(await screen.findByText("Welcome to Quorvel")).toBeInTheDocument();
    expect(path).toBe("/");
    expect(screen.getByAltText("Quorvel Logo")).toBeInTheDocument();
    expect(
      screen.getByText("Get started by connecting your first Keygen account to manage licenses, products, and more."),
    ).toBeInTheDocument();
    expect(commands("plugin:window|show").map((c) => c.args)).toEqual([{ label: "main" }]);
  });

  it.each([
    ["/", "/dashboard/id-ada"],
    ["/dashboard", "/dashboard/id-ada"],
    ["/dashboard/id-ada/nonsense", "/dashboard/id-ada"],
    ["/dashboard/not-stored/licenses", "/dashboard/id-ada"],
    ["/elsewhere", "/dashboard/id-ada"],
  ])("with an active account %s ends on %s", async (start, end) => {
    serveAccounts(host(), [ada, bob], "id-ada");
    renderAt(start);
    expect(await screen.findByText("Welcome to your Keygen management dashboard.")).toBeInTheDocument();
    expect(path).toBe(end);
  });

  it("keeps another stored account's segment in the sidebar links", async () => {
    serveAccounts(host(), [ada, bob], "id-ada");
    renderAt("/dashboard/id-bob/settings");
    expect(await screen.findByText("Account Information")).toBeInTheDocument();
    expect(path).toBe("/dashboard/id-bob/settings");
    const link = screen.getByRole("link", { name: "Licenses" });
    expect(link).toHaveAttribute("href", "/dashboard/id-bob/licenses");
    expect(screen.getByRole("link", { name: "Settings" })).toHaveAttribute("data-active", "true");
    expect(link).toHaveAttribute("data-active", "false");
  });

  it.each([
    ["its own title bar", undefined, ""],
    ["a title bar over the page", "overlay", "pt-14"],
  ])("keeps the sidebar's top strip clear only for %s", async (_name, titleBar, padding) => {
    if (titleBar) document.documentElement.dataset.titleBar = titleBar;
    try {
      serveAccounts(host(), [ada], "id-ada");
      renderAt("/dashboard/id-ada");
      const header = (await screen.findByRole("combobox")).closest("[data-sidebar=header]");
      expect(header).not.toBeNull();
      expect(header!.classList.contains("pt-14")).toBe(padding === "pt-14");
    } finally {
      delete document.documentElement.dataset.titleBar;
    }
  });

  it("activates the first stored account exactly once when none is active", async () => {
    const { requests } = serveAccounts(host(), [bob, ada], null);
    renderAt("/");
    expect(await screen.findByText("Dashboard")).toBeInTheDocument();
    const switches = requests.filter((r) => r.params.path === "settings.switch_account");
    expect(switches.map((r) => r.params.input)).toEqual([{ account_id: "id-ada" }]);
    expect(commands("plugin:mixpanel|track").map((c) => c.args.eventName)).toEqual(["Account Switched"]);
    expect(path).toBe("/dashboard/id-ada");
  });

  it("shows the native message when the account list cannot be loaded, after four tries", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { requests } = serveAccounts(host(), [], null, {
      "settings.get_accounts": () => {
        throw new NativeRefusal(500, "settings file unreadable");
      },
    });
    renderAt("/");
    await act(() => vi.advanceTimersByTimeAsync(8000));
    expect(await screen.findByText("Error loading accounts: settings file unreadable")).toBeInTheDocument();
    expect(requests.filter((r) => r.params.path === "settings.get_accounts")).toHaveLength(4);
  });
});

describe("adding an account", () => {
  async function openDialog() {
    await userEvent.click(await screen.findByRole("button", { name: "Connect Your First Account" }));
    return screen.findByRole("dialog", { name: "Add New Account" });
  }

  it("opens the form from the keyboard as from the pointer", async () => {
    serveAccounts(host(), [], null);
    renderAt("/");
    const button = await screen.findByRole("button", { name: "Connect Your First Account" });
    await userEvent.tab();
    expect(button).toHaveFocus();
    await userEvent.keyboard("{Enter}");
    expect(await screen.findByRole("dialog", { name: "Add New Account" })).toBeInTheDocument();
  });

  it("refuses empty fields and a domain without a scheme, sending nothing", async () => {
    const { requests } = serveAccounts(host(), [], null);
    renderAt("/");
    const dialog = await openDialog();
    const domain = within(dialog).getByLabelText("Domain");
    await userEvent.clear(domain);
    await userEvent.type(domain, "api.example.com");
    await userEvent.click(within(dialog).getByRole("button", { name: "Add Account" }));
    for (const text of ["Name is required", "Account ID is required", "Token is required", "Must be a valid URL"]) {
      expect(await within(dialog).findByText(text)).toBeInTheDocument();
    }
    expect(within(dialog).getByLabelText("Name")).toHaveFocus();
    expect(within(dialog).getByLabelText("API Token")).toHaveAttribute("type", "password");
    expect(requests.some((r) => r.params.path === "settings.add_account")).toBe(false);
  });

  it("adds the first account as typed and ends on its dashboard", async () => {
    const { requests } = serveAccounts(host(), [], null);
    renderAt("/");
    const dialog = await openDialog();
    await userEvent.type(within(dialog).getByLabelText("Name"), " Ada ");
    await userEvent.type(within(dialog).getByLabelText("Account ID"), "acct-1");
    await userEvent.type(within(dialog).getByLabelText("API Token"), "tok");
    await userEvent.click(within(dialog).getByRole("button", { name: "Add Account" }));
    expect(await screen.findByText("Account added successfully")).toBeInTheDocument();
    // The page moves on 100 ms after the toast.
    await vi.waitFor(() => expect(path).toBe("/dashboard/new-1"), { timeout: 10_000 });
    expect(screen.getByText("Welcome to your Keygen management dashboard.")).toBeInTheDocument();
    const add = requests.find((r) => r.params.path === "settings.add_account");
    expect(add?.method).toBe("mutation");
    expect(add?.params.input).toEqual({ name: " Ada ", account_id: "acct-1", token: "tok", domain: "https://api.keygen.sh" });
  });

  it("keeps the dialog and its values when the native side refuses", async () => {
    serveAccounts(host(), [], null, {
      "settings.add_account": () => {
        throw new NativeRefusal(500, "disk full");
      },
    });
    renderAt("/");
    const dialog = await openDialog();
    await userEvent.type(within(dialog).getByLabelText("Name"), "Ada");
    await userEvent.type(within(dialog).getByLabelText("Account ID"), "acct-1");
    await userEvent.type(within(dialog).getByLabelText("API Token"), "tok");
    await userEvent.click(within(dialog).getByRole("button", { name: "Add Account" }));
    expect(await screen.findByText("Failed to add account")).toBeInTheDocument();
    expect(screen.getByRole("dialog", { name: "Add New Account" })).toBeInTheDocument();
    expect(within(dialog).getByLabelText("Name")).toHaveValue("Ada");
    // The console line carries the native reason, not the class name of the failure.
    expect(console.error).toHaveBeenCalledWith("Failed to add account:", "RpcError 500: disk full");
  });
});

describe("settings page", () => {
  it("removes the active account after confirmation and ends on the next active account", async () => {
    const { state } = serveAccounts(host(), [ada, bob], "id-bob");
    renderAt("/dashboard/id-bob/settings");
    await userEvent.click(await screen.findByRole("button", { name: "Delete Account" }));
    const confirm = await screen.findByRole("alertdialog");
    expect(within(confirm).getByText(/This action will remove the account "Bob" from your local device/)).toBeInTheDocument();
    await userEvent.click(within(confirm).getByRole("button", { name: "Delete Account" }));
    expect(await screen.findByText("Account deleted successfully")).toBeInTheDocument();
    expect(await screen.findByText("Welcome to your Keygen management dashboard.")).toBeInTheDocument();
    expect(state.accounts.map((a) => a.id)).toEqual(["id-ada"]);
    expect(path).toBe("/dashboard/id-ada");
  });

  it("keeps the settings screen, sidebar included, while the active account catches up with the list", async () => {
    let release = () => {};
    const held = new Promise<void>((resolve) => {
      release = resolve;
    });
    const served = serveAccounts(host(), [ada, bob], "id-bob", {
      "settings.get_active_account": async () => {
        // After the removal the active account answers late, so the list is ahead of it.
        if (served.state.accounts.length < 2) await held;
        return served.state.accounts.find((a) => a.id === served.state.activeId) ?? null;
      },
    });
    const visited: string[] = [];
    function PathRecorder() {
      const now = useLocation().pathname;
      if (visited[visited.length - 1] !== now) visited.push(now);
      return null;
    }
    render(
      <MemoryRouter initialEntries={["/dashboard/id-bob/settings"]}>
        <App />
        <PathRecorder />
      </MemoryRouter>,
    );
    await userEvent.click(await screen.findByRole("button", { name: "Delete Account" }));
    await userEvent.click(within(await screen.findByRole("alertdialog")).getByRole("button", { name: "Delete Account" }));
    const listReads = () => served.requests.filter((r) => r.params.path === "settings.get_accounts").length;
    await vi.waitFor(() => expect(listReads()).toBe(2), { timeout: 10_000 });
    await act(async () => {});

    expect(screen.queryByText("Loading...")).toBeNull();
    expect(screen.getByText("Account Information")).toBeInTheDocument();
    expect(screen.getByRole("link", { name: "Licenses" })).toBeInTheDocument();
    expect(visited[visited.length - 1]).toBe("/dashboard/id-bob/settings");

    await act(async () => release());
    expect(await screen.findByText("Welcome to your Keygen management dashboard.")).toBeInTheDocument();
    expect(screen.queryByText("Loading...")).toBeNull();
    // One way only: once the page has left the removed account it never returns to it.
    const left = visited.findIndex((p) => !p.includes("id-bob"));
    expect(left).toBeGreaterThan(0);
    expect(visited.slice(left).some((p) => p.includes("id-bob"))).toBe(false);
    expect(visited[visited.length - 1]).toBe("/dashboard/id-ada");
  });

  it("shows permissions four at a time with a toggle", async () => {
    const perms = ["a.read", "b.read", "c.read", "d.read", "e.read", "f.read"];
    serveAccounts(host(), [account("id-p", "Perm", { permissions: perms, token_kind: "admin-token" })], "id-p");
    renderAt("/dashboard/id-p/settings");
    expect(await screen.findByText("+2 more")).toBeInTheDocument();
    expect(screen.queryByText("e.read")).toBeNull();
    expect(screen.getByText("admin-token")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Show all (6)" }));
    expect(screen.getByText("f.read")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Show less" })).toBeInTheDocument();
  });
});
