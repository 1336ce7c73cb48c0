import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ListUsersFiltersDto, UserResponse } from "@/bindings";
import { NativeRefusal } from "@/test/rpcHost";
import { fakeIntersectionObservers, pagedRows, renderScreen, trackedEvents } from "@/test/screens";
import { UsersPage } from "./UsersPage";

function user(n: number, extra: Partial<UserResponse> = {}): UserResponse {
  return {
    id: `user-${n}`,
    email: `u${n}@example.com`,
    first_name: null,
    last_name: null,
    full_name: null,
    status: "active",
    role: "user",
    permissions: [],
    metadata: {},
    created: "2026-02-01T10:00:00Z",
    updated: "2026-02-01T10:00:00Z",
    ...extra,
  };
}


function setup(users: UserResponse[], overrides: Record<string, (input: unknown) => unknown> = {}) {
  return renderScreen(<UsersPage />, { "user.list_users": pagedRows(users), ...overrides });
}

const rowOf = (cell: string | HTMLElement) =>
  (typeof cell === "string" ? screen.getByText(cell) : cell).closest("tr") as HTMLElement;

async function openMenu(text: string) {
  await userEvent.click(within(rowOf(await screen.findByText(text))).getByRole("button", { name: "Open menu" }));
  return screen.getAllByRole("menuitem").map((item) => item.textContent);
}

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("users list", () => {
  it.each([
    ["active", ["View Details", "Edit User", "Ban User"]],
    ["inactive", ["View Details", "Edit User", "Ban User", "Delete User"]],
    ["banned", ["View Details", "Edit User", "Unban User", "Delete User"]],
  ])("a user %s is offered %o", async (status, items) => {
    setup([user(1, { status })]);
    expect(await openMenu("u1@example.com")).toEqual(items);
  });

  it("names users, counts permissions and colours roles", async () => {
    setup([
      user(1, { first_name: "Ada", permissions: ["licenses.read"], role: "read-only" }),
      user(2, { role: "license" }),
    ]);
    const ada = rowOf(await screen.findByText("Ada"));
    expect(within(ada).getByText("1 permissions")).toBeInTheDocument();
    expect(within(ada).getByText("Read-only")).toHaveClass("bg-gray-100");
    const other = rowOf("u2@example.com");
    expect(within(other).getByText("Unnamed User")).toBeInTheDocument();
    expect(within(other).getByText("No permissions")).toBeInTheDocument();
    expect(within(other).getByText("License")).toHaveClass("bg-gray-100");
  });

  it("asks for page 2 after 20 users and never after 19", async () => {
    for (const [count, pages] of [
      [20, [1, "user-20"]],
      [19, [1]],
    ] as const) {
      const observers = fakeIntersectionObservers();
      const { inputs, unmount } = setup(Array.from({ length: count }, (_, i) => user(i + 1)));
      await screen.findByText(`u${count}@example.com`);
      observers.reveal();
      // A further page follows the last user of the page before.
      const paged = () =>
        inputs("user.list_users")
          .map((i) => i as ListUsersFiltersDto)
          .filter((i) => i.page_size === 20);
      await waitFor(() => expect(paged().map((i) => i.page_cursor ?? i.page_number)).toEqual(pages));
      expect(paged()[0]).toEqual({
        limit: 20,
        page_size: 20,
        page_number: 1,
        page_cursor: null,
        status: null,
        assigned: null,
        product: null,
        group: null,
        roles: null,
        metadata: null,
      });
      unmount();
      vi.unstubAllGlobals();
    }
  });

  it("says why the list failed, with no table", async () => {
    setup([], {
      "user.list_users": () => {
        throw new NativeRefusal(401, "Failed to fetch users: bad token");
      },
    });
    expect(await screen.findByText("Failed to load users: Failed to fetch users: bad token")).toBeInTheDocument();
    expect(screen.queryByText("All Users")).toBeNull();
  });
});

describe("user dialogs", () => {
  it("creates a user from the entered values and names it in the toast", async () => {
    const u = userEvent.setup();
    const { inputs } = setup([], {
      "user.create_user": () => user(9, { full_name: "Ada Lovelace" }),
    });
    await u.click(await screen.findByRole("button", { name: "Add User" }));
    const dialog = await screen.findByRole("dialog", { name: "Create New User" });
    await u.click(within(dialog).getByRole("button", { name: "Create User" }));
    expect(await within(dialog).findByText("Must be a valid email address")).toBeInTheDocument();
    await u.type(within(dialog).getByLabelText("Email *"), "ada@example.com");
    await u.type(within(dialog).getByLabelText("First Name"), "Ada");
    await u.type(within(dialog).getByLabelText("Permissions"), "licenses.create, licenses.read");
    expect(within(dialog).getByLabelText("Permissions")).toHaveValue("licenses.create, licenses.read");
    await u.click(within(dialog).getByRole("button", { name: "Create User" }));
    expect(await screen.findByText('User "Ada Lovelace" created successfully!')).toBeInTheDocument();
    expect(inputs("user.create_user")).toEqual([
      {
        email: "ada@example.com",
        first_name: "Ada",
        last_name: null,
        role: null,
        permissions: ["licenses.create", "licenses.read"],
        metadata: null,
      },
    ]);
    expect(trackedEvents()).toEqual(["User Created"]);
  });

  it("an untouched edit sends nothing and says there is nothing to update; permissions are locked", async () => {
    const u = userEvent.setup();
    const ada = user(1, { first_name: "Ada", full_name: "Ada", metadata: { team: "core" }, permissions: ["a.b"] });
    const { inputs } = setup([ada], { "user.update_user": () => ada });
    await openMenu("u1@example.com");
    await u.click(screen.getByRole("menuitem", { name: "Edit User" }));
    const dialog = await screen.findByRole("dialog", { name: "Edit User" });
    expect(within(dialog).getByLabelText("Permissions")).toBeDisabled();
    await u.click(within(dialog).getByRole("button", { name: "Update User" }));
    expect(await within(dialog).findByText("Nothing to update: no field was changed")).toBeInTheDocument();
    expect(inputs("user.update_user")).toEqual([]);
    expect(screen.queryByText(/updated successfully/)).toBeNull();
  });

  it("a stored e-mail address the form would not take never blocks another change", async () => {
    const u = userEvent.setup();
    const odd = user(1, { email: "odd..name@example", first_name: "Ada" });
    const { inputs } = setup([odd], { "user.update_user": () => ({ ...odd, first_name: "Grace" }) });
    await openMenu("odd..name@example");
    await u.click(screen.getByRole("menuitem", { name: "Edit User" }));
    const dialog = await screen.findByRole("dialog", { name: "Edit User" });
    const first = within(dialog).getByLabelText("First Name");
    await u.clear(first);
    await u.type(first, "Grace");
    await u.click(within(dialog).getByRole("button", { name: "Update User" }));
    await waitFor(() => expect(inputs("user.update_user")).toEqual([["user-1", { first_name: "Grace" }]]));
    expect(within(dialog).queryByText("Must be a valid email address")).toBeNull();
  });

  it("a refused ban shows the native message in the dialog, records nothing, and is gone on reopening", async () => {
    const u = userEvent.setup();
    setup([user(1)], {
      "user.ban_user": () => {
        throw new NativeRefusal(400, "Failed to ban user: not allowed");
      },
    });
    await openMenu("u1@example.com");
    await u.click(screen.getByRole("menuitem", { name: "Ban User" }));
    let dialog = await screen.findByRole("alertdialog", { name: "Ban User" });
    await u.click(within(dialog).getByRole("button", { name: "Ban User" }));
    expect(await within(dialog).findByText("Failed to ban user: not allowed")).toBeInTheDocument();
    expect(consoleError).toHaveBeenCalledWith("Failed to ban user:", expect.anything());
    expect(consoleError).toHaveBeenCalledWith("User ban failed:", expect.anything());
    expect(trackedEvents()).toEqual([]);
    await u.keyboard("{Escape}");
    await openMenu("u1@example.com");
    await u.click(screen.getByRole("menuitem", { name: "Ban User" }));
    dialog = await screen.findByRole("alertdialog", { name: "Ban User" });
    expect(within(dialog).queryByText(/not allowed/)).toBeNull();
  });

  it("names a user without a full name by the e-mail after a ban", async () => {
    const u = userEvent.setup();
    setup([user(1)], { "user.ban_user": () => user(1, { status: "banned" }) });
    await openMenu("u1@example.com");
    await u.click(screen.getByRole("menuitem", { name: "Ban User" }));
    const dialog = await screen.findByRole("alertdialog", { name: "Ban User" });
    await u.click(within(dialog).getByRole("button", { name: "Ban User" }));
    expect(await screen.findByText('User "u1@example.com" banned successfully!')).toBeInTheDocument();
    expect(trackedEvents()).toEqual(["User Banned"]);
  });

  it("shows a nameless user's details without permissions or metadata", async () => {
    const u = userEvent.setup();
    setup([user(1)]);
    await openMenu("u1@example.com");
    await u.click(screen.getByRole("menuitem", { name: "View Details" }));
    const dialog = await screen.findByRole("dialog", { name: "User Details" });
    expect(within(dialog).getByText("No name provided")).toBeInTheDocument();
    expect(within(dialog).queryByText(/Permissions/)).toBeNull();
    expect(within(dialog).queryByText("Metadata")).toBeNull();
  });
});
