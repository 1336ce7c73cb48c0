import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LicenseResponse, PolicyResponse, ProductResponse, UserResponse } from "@/bindings";
import { renderScreen } from "@/test/screens";
import { NativeRefusal } from "@/test/rpcHost";
import { CreateLicenseDialog, DeleteLicenseDialog, EditLicenseDialog, LicenseDetailsDialog } from "./dialogs";

const stored: LicenseResponse = {
  id: "lic-1", key: null, name: "Studio", expiry: "2031-05-01T10:20:30.456Z", status: "ACTIVE", uses: 3,
  max_machines: 0, max_cores: 4, max_uses: 10, max_processes: null, max_users: null,
  protected: true, suspended: true, permissions: [], policy: "pol-1", metadata: {},
  account_id: null, product_id: "prod-1", group_id: null, owner_id: "u-far",
};

const lists = {
  "product.list_products": () => [{ id: "prod-1", name: "Studio Suite" } as ProductResponse],
  "policy.list_policies": () => [{ id: "pol-1", name: "Yearly" } as PolicyResponse],
  "user.list_users": () => [{ id: "u-1", email: "ada@example.test" } as UserResponse],
  "user.get_user": (id: unknown) => ({ id, email: "far@example.test" }) as UserResponse,
  // Names no list on screen holds are asked for by id.
  "product.get_product": (id: unknown) => ({ id, name: "Studio Suite" }) as ProductResponse,
  "policy.get_policy": (id: unknown) => ({ id, name: "Yearly" }) as PolicyResponse,
};

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("licence form dialogs", () => {
  it("a typed 0 stays as typed and is refused with its message; bad metadata too; nothing is sent", async () => {
    const view = renderScreen(<CreateLicenseDialog isOpen onOpenChange={() => {}} />, lists);
    const dialog = await screen.findByRole("dialog", { name: "Create New License" });
    const machines = within(dialog).getByLabelText("Max Machines");
    await userEvent.type(machines, "0");
    expect(machines).toHaveValue(0);
    await userEvent.type(within(dialog).getByLabelText("Metadata (JSON)"), "{{not json");
    await userEvent.click(within(dialog).getByRole("button", { name: "Create License" }));
    expect(await within(dialog).findByText("Max machines must be positive")).toBeInTheDocument();
    expect(within(dialog).getByText("Metadata must be a JSON object")).toBeInTheDocument();
    expect(within(dialog).getByText("Policy is required")).toBeInTheDocument();
    expect(view.inputs("license.create_license")).toEqual([]);
  }, 30_000);

  /** Types what the web view cannot read, as WebKit does: the value stays empty, only `badInput` tells. */
  function typeUnreadable(input: HTMLElement) {
    Object.defineProperty(input, "validity", { configurable: true, value: { badInput: true } });
    fireEvent.focus(input);
    fireEvent.input(input, { target: { value: "" } });
    fireEvent.blur(input);
  }

  /** Picks a day in the expiry's panel and leaves its time as it is; the panel stays open. */
  async function pickDay(dialog: HTMLElement, year: string, month: string, day: RegExp) {
    await userEvent.click(within(dialog).getByLabelText("Expiry Date"));
    const picker = await screen.findByRole("dialog", { name: "Choose date and time" });
    await userEvent.selectOptions(within(picker).getByLabelText("Choose the Year"), year);
    await userEvent.selectOptions(within(picker).getByLabelText("Choose the Month"), month);
    await userEvent.click(within(picker).getByRole("button", { name: day }));
    return picker;
  }

  it("an empty expiry reads \"No expiry\"; a chosen one shows its date and time", async () => {
    renderScreen(<CreateLicenseDialog isOpen onOpenChange={() => {}} />, lists);
    const dialog = await screen.findByRole("dialog", { name: "Create New License" });
    const expiry = within(dialog).getByLabelText("Expiry Date");
    expect(expiry).toHaveTextContent(/^No expiry$/);
    const picker = await pickDay(dialog, "2030", "0", /January 2nd, 2030/);
    await userEvent.type(within(picker).getByLabelText("Time"), "03:04");
    await userEvent.click(within(picker).getByRole("button", { name: "Done" }));
    expect(expiry).toHaveTextContent(/^Jan 2, 2030, 03:04$/);
  }, 30_000);

  it.each([
    [
      "a date without its time",
      "Expiry Date",
      "Enter both a date and a time, or clear the field for no expiry",
      async (dialog: HTMLElement) => {
        await pickDay(dialog, "2030", "0", /January 2nd, 2030/);
        await userEvent.keyboard("{Escape}");
        expect(within(dialog).getByLabelText("Expiry Date")).toHaveTextContent("Jan 2, 2030, time not set");
      },
    ],
    [
      "letters in a limit",
      "Max Machines",
      "Max machines must be a number",
      async (dialog: HTMLElement) => typeUnreadable(within(dialog).getByLabelText("Max Machines")),
    ],
    [
      "a fraction in a whole-number limit",
      "Max Machines",
      "Max machines must be a whole number",
      async (dialog: HTMLElement) => userEvent.type(within(dialog).getByLabelText("Max Machines"), "1.5"),
    ],
  ])("%s is refused under its field and nothing is sent", async (_name, label, message, enter) => {
    const view = renderScreen(<CreateLicenseDialog isOpen onOpenChange={() => {}} />, {
      ...lists,
      "license.create_license": () => stored,
    });
    const dialog = await screen.findByRole("dialog", { name: "Create New License" });
    await userEvent.click(within(dialog).getByRole("combobox", { name: "Policy *" }));
    await userEvent.click(await screen.findByRole("option", { name: "Yearly" }));
    await enter(dialog);
    await userEvent.click(within(dialog).getByRole("button", { name: "Create License" }));
    expect(await within(dialog).findByText(message)).toBeInTheDocument();
    expect(within(dialog).getByLabelText(label)).toHaveAttribute("aria-invalid", "true");
    expect(view.inputs("license.create_license")).toEqual([]);
  }, 30_000);

  it("edit fixes policy and owner and sends only what changed: an emptied limit as null, the switch", async () => {
    const onOpenChange = vi.fn();
    const view = renderScreen(<EditLicenseDialog isOpen onOpenChange={onOpenChange} license={stored} />, {
      ...lists,
      "license.update_license": (input) => ({ ...stored, name: null, id: (input as [string])[0] }),
    });
    const dialog = await screen.findByRole("dialog", { name: "Edit License" });
    expect(within(dialog).getByText("Policy cannot be changed after license creation")).toBeInTheDocument();
    expect(within(dialog).getByText("Owner cannot be changed after license creation")).toBeInTheDocument();
    const cores = within(dialog).getByLabelText("Max Cores");
    expect(cores).toHaveValue(4);
    await userEvent.clear(cores);
    // Visiting the expiry without changing it keeps the stored instant, seconds included.
    const expiry = within(dialog).getByLabelText("Expiry Date");
    expect(expiry).toHaveTextContent("May 1, 2031");
    fireEvent.focus(expiry);
    fireEvent.blur(expiry);
    await userEvent.click(within(dialog).getByRole("switch"));
    await userEvent.click(within(dialog).getByRole("button", { name: "Update License" }));
    await waitFor(() => expect(view.inputs("license.update_license")).toHaveLength(1));
    // The stored 0, the other limits, the expiry and the metadata are not written back.
    expect(view.inputs("license.update_license")[0]).toEqual(["lic-1", { max_cores: null, protected: false }]);
    expect(await screen.findByText('License "lic-1" updated successfully!')).toBeInTheDocument();
    expect(onOpenChange).toHaveBeenCalledWith(false);
  }, 30_000);

  describe("an edit that would change nothing is refused and sends nothing", () => {
    it.each([
      ["untouched", async () => {}],
      [
        "with its expiry changed to another day and back, the stored seconds included",
        async (dialog: HTMLElement) => {
          let picker = await pickDay(dialog, "2031", "4", /May 2nd, 2031/);
          await userEvent.click(within(picker).getByRole("button", { name: "Done" }));
          expect(within(dialog).getByLabelText("Expiry Date")).toHaveTextContent(/May 2, 2031/);
          picker = await pickDay(dialog, "2031", "4", /May 1st, 2031/);
          await userEvent.click(within(picker).getByRole("button", { name: "Done" }));
        },
      ],
      [
        "with a limit typed away and back",
        async (dialog: HTMLElement) => {
          const cores = within(dialog).getByLabelText("Max Cores");
          await userEvent.clear(cores);
          await userEvent.type(cores, "4");
        },
      ],
    ])("%s", async (_name, edit) => {
      const onOpenChange = vi.fn();
      const view = renderScreen(<EditLicenseDialog isOpen onOpenChange={onOpenChange} license={stored} />, {
        ...lists,
        "license.update_license": () => stored,
      });
      const dialog = await screen.findByRole("dialog", { name: "Edit License" });
      await edit(dialog);
      await userEvent.click(within(dialog).getByRole("button", { name: "Update License" }));
      expect(await within(dialog).findByText("Nothing to update: no field was changed")).toBeInTheDocument();
      expect(view.inputs("license.update_license")).toEqual([]);
      expect(onOpenChange).not.toHaveBeenCalledWith(false);
    }, 30_000);
  });

  it("a name of only blanks clears the licence's name", async () => {
    const view = renderScreen(<EditLicenseDialog isOpen onOpenChange={() => {}} license={stored} />, {
      ...lists,
      "license.update_license": () => ({ ...stored, name: null }),
    });
    const dialog = await screen.findByRole("dialog", { name: "Edit License" });
    const name = within(dialog).getByLabelText("License Name");
    await userEvent.clear(name);
    await userEvent.type(name, "   ");
    await userEvent.click(within(dialog).getByRole("button", { name: "Update License" }));
    await waitFor(() => expect(view.inputs("license.update_license")).toEqual([["lic-1", { name: null }]]));
  }, 30_000);

  it("a refused create keeps the dialog and its values and shows the native message", async () => {
    renderScreen(<CreateLicenseDialog isOpen onOpenChange={() => {}} />, {
      ...lists,
      "license.create_license": () => {
        throw new NativeRefusal(400, "Failed to create license: policy is invalid");
      },
    });
    const dialog = await screen.findByRole("dialog", { name: "Create New License" });
    await userEvent.type(within(dialog).getByLabelText("License Name"), "Kept");
    await userEvent.click(within(dialog).getByRole("combobox", { name: "Policy *" }));
    await userEvent.click(await screen.findByRole("option", { name: "Yearly" }));
    await userEvent.click(within(dialog).getByRole("button", { name: "Create License" }));
    expect(await within(dialog).findByText("Failed to create license: policy is invalid")).toBeInTheDocument();
    expect(within(dialog).getByLabelText("License Name")).toHaveValue("Kept");
    expect(console.error).toHaveBeenCalledWith("Failed to create license:", expect.anything());
  }, 30_000);

  it("a refused delete shows the fixed text and stays open with the typed name", async () => {
    renderScreen(<DeleteLicenseDialog isOpen onOpenChange={() => {}} license={{ ...stored, name: "  " }} />, {
      ...lists,
      "license.delete_license": () => {
        throw new NativeRefusal(400, "Failed to delete license: protected");
      },
    });
    const dialog = await screen.findByRole("dialog", { name: "Delete License" });
    // A name of blanks is confirmed by the id, and the prompt names the id.
    expect(within(dialog).getByText("lic-1", { selector: "code" })).toBeInTheDocument();
    const input = within(dialog).getByPlaceholderText("Enter license name or ID");
    await userEvent.type(input, "lic-1");
    await userEvent.click(within(dialog).getByRole("button", { name: "Yes, Delete License" }));
    expect(await screen.findByText("Failed to delete license")).toBeInTheDocument();
    expect(input).toHaveValue("lic-1");
  }, 30_000);
});

describe("licence details", () => {
  it("shows usage, limits, badges as received and a disabled copy for a hidden key", async () => {
    const view = renderScreen(<LicenseDetailsDialog isOpen onOpenChange={() => {}} license={stored} />, lists);
    const dialog = await screen.findByRole("dialog", { name: "License Details" });
    expect(within(dialog).getByText("License key is redacted")).toBeInTheDocument();
    expect(within(dialog).getByRole("button", { name: "Copy license key" })).toBeDisabled();
    expect(within(dialog).getByText("3 / 10")).toBeInTheDocument();
    expect(within(dialog).getAllByText("Unlimited")).toHaveLength(3);
    expect(within(dialog).getByText("4")).toBeInTheDocument();
    expect(within(dialog).getByText("Suspended")).toBeInTheDocument();
    expect(within(dialog).getByText("Protected")).toBeInTheDocument();
    expect(await within(dialog).findByText("Studio Suite")).toBeInTheDocument();
    expect(await within(dialog).findByText("Yearly")).toBeInTheDocument();
    // An owner beyond the short user list is named as the table names it, by asking for it.
    expect(await within(dialog).findByText("far@example.test")).toBeInTheDocument();
    expect(within(dialog).queryByText("Unknown User")).toBeNull();
    expect(view.inputs("user.get_user")).toEqual(["u-far"]);
    expect(within(dialog).queryByText("Permissions")).toBeNull();
    expect(within(dialog).queryByText("Metadata")).toBeNull();
  }, 30_000);
});
