import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LicenseListOptions, LicenseResponse, PolicyResponse, ProductResponse, UserResponse } from "@/bindings";
import type { RpcRequest } from "@/data/rpcClient";
import { fakeIntersectionObservers, host, pagedRows, renderScreen, trackedEvents } from "@/test/screens";
import { NativeRefusal, type ProcedureHandler } from "@/test/rpcHost";
import { defaultLicenseFilters, licenseFiltersAtom } from "./data";
import LicensesPage from "./LicensesPage";

const licence = (id: string, extra: Partial<LicenseResponse> = {}): LicenseResponse => ({
  id, key: `KEY-${id}-0123456789`, name: `Licence ${id}`, expiry: null, status: "ACTIVE", uses: 0,
  max_machines: null, max_cores: null, max_uses: null, max_processes: null, max_users: null,
  protected: false, suspended: false, permissions: [], policy: "pol-1", metadata: {},
  account_id: null, product_id: "prod-1", group_id: null, owner_id: "u-1", ...extra,
});
const product = (id: string, name: string) => ({ id, name }) as ProductResponse;
const policy = (id: string, name: string) => ({ id, name }) as PolicyResponse;
const user = (id: string, email: string) => ({ id, email }) as UserResponse;

function procedures(rows: LicenseResponse[], extra: Record<string, ProcedureHandler> = {}) {
  return {
    "license.list_licenses": (input: unknown) => {
      const { status } = input as LicenseListOptions;
      return pagedRows(status ? rows.filter((r) => r.status?.toLowerCase() === status) : rows)(input);
    },
    "product.list_products": () => [product("prod-1", "Studio")],
    "policy.list_policies": () => [policy("pol-1", "Yearly")],
    "user.list_users": () => [user("u-1", "ada@example.test")],
    "product.get_product": (id: unknown) => {
      if (id === "prod-far") return product("prod-far", "Far Product");
      throw new NativeRefusal(404, "Failed to fetch product: not found");
    },
    "policy.get_policy": () => {
      throw new NativeRefusal(404, "Failed to fetch policy: not found");
    },
    "user.get_user": (id: unknown) => {
      if (id === "u-1") return user("u-1", "ada@example.test");
      throw new NativeRefusal(404, "Failed to fetch user: not found");
    },
    ...extra,
  };
}

const rowOf = (name: string) => screen.getByText(name, { exact: true }).closest("tr") as HTMLElement;
async function openMenu(name: string) {
  await userEvent.click(within(rowOf(name)).getByRole("button", { name: "Open menu" }));
  return screen.findByRole("menu");
}
const menuItems = (menu: HTMLElement) => within(menu).getAllByRole("menuitem").map((item) => item.textContent);

let observers: ReturnType<typeof fakeIntersectionObservers>;
beforeEach(() => {
  observers = fakeIntersectionObservers();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("licences screen", () => {
  it("shows names, badges and the menu each licence allows", async () => {
    const view = renderScreen(
      <LicensesPage />,
      procedures([
        licence("a", { status: "ACTIVE", suspended: true, protected: true }),
        licence("b", { status: "revoked", product_id: "prod-far", policy: "pol-gone", owner_id: null }),
      ]),
    );
    await screen.findByText("Licence a");
    const first = within(rowOf("Licence a"));
    expect(first.getByText("Suspended")).toBeInTheDocument();
    expect(first.getByText("Protected")).toBeInTheDocument();
    expect(first.queryByText("Active")).toBeNull();
    expect(await first.findByText("Studio")).toBeInTheDocument();
    expect(await first.findByText("Yearly")).toBeInTheDocument();
    expect(await first.findByText("ada@example.test")).toBeInTheDocument();
    const second = within(rowOf("Licence b"));
    expect(await second.findByText("Far Product")).toBeInTheDocument();
    expect(await second.findByText("Unknown Policy", {}, { timeout: 15_000 })).toBeInTheDocument();
    expect(second.getByText("No User")).toBeInTheDocument();
    expect(second.getByText("Revoked")).toBeInTheDocument();

    expect(menuItems(await openMenu("Licence a"))).toEqual([
      "Copy License Key", "View Details", "Edit License", "Reinstate", "Revoke",
    ]);
    await userEvent.keyboard("{Escape}");
    expect(menuItems(await openMenu("Licence b"))).toEqual(["Copy License Key", "View Details", "Delete License"]);
    // The owner was asked for once for both of its places (the row and no list of users held it).
    expect(view.inputs("user.get_user")).toEqual(["u-1"]);
  }, 30_000);

  it("suspend runs once while its call is out, then toasts and records one event", async () => {
    const held: RpcRequest[] = [];
    renderScreen(<LicensesPage />, procedures([licence("a")]));
    const deliver = (request: RpcRequest) =>
      host().deliver("rpc:transport:resp", {
        jsonrpc: "2.0",
        id: request.id,
        result: { type: "response", data: licence("a", { suspended: true }) },
      });
    await screen.findByText("Licence a");
    // Hold the suspend answers back so the call stays out.
    host().handle("plugin:event|emit", (args) => {
      const request = args.payload as RpcRequest;
      if (request.params.path === "license.suspend_license") held.push(request);
      return null;
    });
    await userEvent.click(within(await openMenu("Licence a")).getByRole("menuitem", { name: "Suspend" }));
    const again = within(await openMenu("Licence a")).getByRole("menuitem", { name: "Suspend" });
    expect(again).toHaveAttribute("data-disabled");
    await userEvent.click(again);
    expect(held).toHaveLength(1);
    await userEvent.keyboard("{Escape}");
    await act(async () => deliver(held[0]));
    expect(await screen.findByText("License suspended successfully")).toBeInTheDocument();
    await waitFor(() => expect(trackedEvents().filter((e) => e === "License Suspended")).toHaveLength(1));
  }, 30_000);

  it("an open row menu stays open while another row's action ends and the list loads again", async () => {
    let finish: () => void = () => {};
    const rows = [licence("a"), licence("b")];
    const view = renderScreen(
      <LicensesPage />,
      procedures(rows, {
        "license.suspend_license": () =>
          new Promise((resolve) => {
            finish = () => resolve({ ...rows[0], suspended: true });
          }),
      }),
    );
    await screen.findByText("Licence a");
    // Opening the screen asks for its one page once, though the dialogs hold the plain list too.
    expect(view.inputs("license.list_licenses")).toHaveLength(1);
    await userEvent.click(within(await openMenu("Licence a")).getByRole("menuitem", { name: "Suspend" }));
    const menu = await openMenu("Licence b");
    await act(async () => finish());
    expect(await screen.findByText("License suspended successfully")).toBeInTheDocument();
    await waitFor(() => expect(view.inputs("license.list_licenses")).toHaveLength(2));
    await waitFor(() => expect(screen.queryByText("Loading more licenses...")).toBeNull());
    expect(screen.getByRole("menu")).toBe(menu);
    expect(menuItems(menu)).toContain("Suspend");
  }, 30_000);

  it("a refused suspend shows the native message and records nothing", async () => {
    renderScreen(
      <LicensesPage />,
      procedures([licence("a")], {
        "license.suspend_license": () => {
          throw new NativeRefusal(400, "Failed to suspend license: is locked");
        },
      }),
    );
    await screen.findByText("Licence a");
    await userEvent.click(within(await openMenu("Licence a")).getByRole("menuitem", { name: "Suspend" }));
    expect(await screen.findByText("Failed to suspend license: is locked")).toBeInTheDocument();
    expect(trackedEvents()).not.toContain("License Suspended");
    expect(console.error).toHaveBeenCalledWith("Suspend license error:", expect.anything());
  }, 30_000);

  it("filters by status with a count, applies the user text on Enter and clears everything", async () => {
    const view = renderScreen(<LicensesPage />, procedures([licence("a"), licence("b", { status: "SUSPENDED" })]));
    await screen.findByText("Licence a");
    await userEvent.click(screen.getByRole("combobox", { name: "Filter by status" }));
    await userEvent.click(await screen.findByRole("option", { name: "Suspended" }));
    expect(await screen.findByText("1 filter")).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByText("Licence a")).toBeNull());
    const userBox = () => screen.getByPlaceholderText("Filter by User ID (Press Enter)");
    await userEvent.type(userBox(), "  ada  ");
    expect(view.store.get(licenseFiltersAtom).user).toBeNull();
    await userEvent.type(userBox(), "{Enter}");
    expect(view.store.get(licenseFiltersAtom).user).toBe("ada");
    expect(await screen.findByText("2 filters")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Clear filters" }));
    expect(view.store.get(licenseFiltersAtom)).toEqual(defaultLicenseFilters);
    // Unknown filters show the skeleton first; the field then comes back empty.
    await waitFor(() => expect(userBox()).toHaveValue(""));
    await userEvent.type(userBox(), "   {Enter}");
    expect(view.store.get(licenseFiltersAtom).user).toBeNull();
  }, 30_000);

  it("asks for page 2 after a full page only", async () => {
    const rows = Array.from({ length: 25 }, (_, i) => licence(`n${i + 1}`));
    const view = renderScreen(<LicensesPage />, procedures(rows));
    await screen.findByText("Licence n1");
    act(() => observers.reveal());
    await screen.findByText("Licence n25");
    const pages = () => view.inputs("license.list_licenses").map((i) => (i as LicenseListOptions).page_cursor ?? (i as LicenseListOptions).page_number);
    // The second page follows the last licence of the first; nothing after the short one.
    expect(pages()).toEqual([1, "n20"]);
    act(() => observers.reveal());
    expect(pages()).toEqual([1, "n20"]);
  }, 30_000);

  it("create refuses an empty form, then revoke needs the exact name", async () => {
    const view = renderScreen(
      <LicensesPage />,
      procedures([licence("a")], { "license.revoke_license": () => null }),
    );
    await screen.findByText("Licence a");
    await userEvent.click(screen.getByRole("button", { name: "Add License" }));
    const create = await screen.findByRole("dialog", { name: "Create New License" });
    await userEvent.click(within(create).getByRole("button", { name: "Create License" }));
    expect(await within(create).findByText("Policy is required")).toBeInTheDocument();
    expect(view.inputs("license.create_license")).toEqual([]);
    await userEvent.keyboard("{Escape}");

    await userEvent.click(within(await openMenu("Licence a")).getByRole("menuitem", { name: "Revoke" }));
    const revoke = await screen.findByRole("dialog", { name: "Revoke License" });
    const confirm = within(revoke).getByRole("button", { name: "Yes, Revoke License" });
    await userEvent.type(within(revoke).getByPlaceholderText("Enter license name or ID"), "licence a");
    expect(confirm).toBeDisabled();
    await userEvent.clear(within(revoke).getByPlaceholderText("Enter license name or ID"));
    await userEvent.type(within(revoke).getByPlaceholderText("Enter license name or ID"), "Licence a");
    expect(confirm).toBeEnabled();
    await userEvent.click(confirm);
    expect(await screen.findByText("License revoked successfully")).toBeInTheDocument();
    expect(view.inputs("license.revoke_license")).toEqual(["a"]);
    await waitFor(() => expect(trackedEvents()).toContain("License Revoked"));
  }, 30_000);
});
