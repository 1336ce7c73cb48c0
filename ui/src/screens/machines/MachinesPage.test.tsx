import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LicenseResponse, MachineListFiltersDto, MachineResponse } from "@/bindings";
import { NativeRefusal } from "@/test/rpcHost";
import { fakeIntersectionObservers, pagedRows, renderScreen, trackedEvents } from "@/test/screens";
import { MachinesPage } from "./MachinesPage";

function machine(n: number, extra: Partial<MachineResponse> = {}): MachineResponse {
  return {
    id: `${String(n).padStart(8, "0")}-aaaa-4bbb-8ccc-dddddddddddd`,
    fingerprint: `fp-${n}`,
    name: null,
    platform: null,
    hostname: null,
    ip: null,
    cores: null,
    metadata: null,
    require_heartbeat: false,
    heartbeat_status: "NOT_STARTED",
    heartbeat_duration: null,
    created: "2026-03-01T10:00:00Z",
    updated: "2026-03-01T10:00:00Z",
    ...extra,
  };
}

const license = { id: "lic-1111-2222", name: "Acme Pro" } as LicenseResponse;


function setup(machines: MachineResponse[], overrides: Record<string, (input: unknown) => unknown> = {}) {
  return renderScreen(<MachinesPage />, {
    "machine.list_machines": pagedRows(machines),
    "license.list_licenses": () => [license],
    "product.list_products": () => [],
    ...overrides,
  });
}

/** Opens the add dialog once the list has answered (before that the page has not settled). */
async function openAddDialog(inputs: (path: string) => unknown[]) {
  await waitFor(() => expect(inputs("machine.list_machines").length).toBeGreaterThan(0));
  await screen.findByText("No machines found");
  await userEvent.click(screen.getByRole("button", { name: "Add Machine" }));
  return screen.findByRole("dialog", { name: "Add New Machine" });
}

const rowOf = (cell: string | HTMLElement) =>
  (typeof cell === "string" ? screen.getByText(cell) : cell).closest("tr") as HTMLElement;

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("machines list", () => {
  it("names machines, shows their heartbeat, platform and cores, and offers a reset only where heartbeats are required", async () => {
    const user = userEvent.setup();
    setup([
      machine(1, { name: "build-01", heartbeat_status: "alive", require_heartbeat: true, platform: "Darwin/x86_64", cores: 8 }),
      machine(2, { hostname: "ci.local", heartbeat_status: "", cores: 0 }),
    ]);
    const first = rowOf(await screen.findByText("build-01"));
    expect(within(first).getByText("Alive")).toBeInTheDocument();
    expect(within(first).getByText("Heartbeat")).toBeInTheDocument();
    expect(within(first).getByText("Darwin/x86_64")).toBeInTheDocument();
    expect(within(first).getByText("8")).toBeInTheDocument();
    const second = rowOf("ci.local");
    expect(within(second).getByText("Not Started")).toBeInTheDocument();
    expect(within(second).getAllByText("—")).toHaveLength(2);

    await user.click(within(second).getByRole("button", { name: "Open menu" }));
    expect(screen.getAllByRole("menuitem").map((i) => i.textContent)).toEqual([
      "View Details",
      "Edit Machine",
      "Deactivate",
    ]);
    await user.keyboard("{Escape}");
    await user.click(within(first).getByRole("button", { name: "Open menu" }));
    await user.click(screen.getByRole("menuitem", { name: "Reset Heartbeat" }));
    const dialog = await screen.findByRole("dialog", { name: "Reset Machine Heartbeat" });
    expect(within(dialog).getByText("Alive")).toBeInTheDocument();
  });

  it("asks for page 2 after a full page of 20 and stops at the empty answer", async () => {
    const observers = fakeIntersectionObservers();
    const { inputs } = setup(Array.from({ length: 20 }, (_, i) => machine(i + 1)));
    await screen.findByText("Machine 00000020");
    observers.reveal();
    // The second page follows the last machine of the first.
    const last = machine(20).id;
    await waitFor(() =>
      expect(
        inputs("machine.list_machines").map((i) => (i as MachineListFiltersDto).page_cursor ?? (i as MachineListFiltersDto).page_number),
      ).toEqual([1, last]),
    );
    const page2 = inputs("machine.list_machines").find((i) => (i as MachineListFiltersDto).page_cursor === last);
    expect(page2).toMatchObject({ limit: 20, page_size: 20, page_number: null, product: null, license: null, metadata: null });
    await waitFor(() => expect(document.querySelector("[data-slot=end-marker]")).toBeNull());
  });

  it("shows the failure's message when the list cannot load", async () => {
    setup([], {
      "machine.list_machines": () => {
        throw new NativeRefusal(500, "Failed to fetch machines: boom");
      },
    });
    expect(await screen.findByText("Failed to fetch machines: boom")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Retry" })).toBeInTheDocument();
  });
});

describe("adding a machine", () => {
  it("refuses an empty form and a bad IP address without sending anything", async () => {
    const user = userEvent.setup();
    const { inputs } = setup([]);
    const dialog = await openAddDialog(inputs);
    await user.click(within(dialog).getByRole("button", { name: "Create Machine" }));
    expect(await within(dialog).findByText("License is required")).toBeInTheDocument();
    expect(within(dialog).getByText("Fingerprint is required")).toBeInTheDocument();
    await user.type(within(dialog).getByLabelText("IP Address"), "256.1.1.1");
    expect(await within(dialog).findByText("Must be a valid IP address")).toBeInTheDocument();
    expect(inputs("machine.create_machine")).toEqual([]);
  });

  it("sends the request in the record's order, records one event and names the machine by its id", async () => {
    const user = userEvent.setup();
    const created = machine(7, { hostname: "h7" });
    const { inputs } = setup([], { "machine.create_machine": () => created });
    const dialog = await openAddDialog(inputs);
    await user.click(within(dialog).getByRole("combobox"));
    await user.click(await screen.findByRole("option", { name: "Acme Pro" }));
    await user.type(within(dialog).getByLabelText("Fingerprint *"), "fp-7");
    await user.type(within(dialog).getByLabelText("IP Address"), "010.000.000.001");
    await user.type(within(dialog).getByLabelText("CPU Cores"), "4");
    await user.click(within(dialog).getByLabelText("Metadata"));
    await user.paste('{"team": "ops"}');
    await user.click(within(dialog).getByRole("button", { name: "Create Machine" }));
    expect(await screen.findByText('Machine "00000007" created successfully!')).toBeInTheDocument();
    expect(JSON.stringify(inputs("machine.create_machine"))).toBe(
      JSON.stringify([
        {
          fingerprint: "fp-7",
          name: null,
          platform: null,
          hostname: null,
          ip: "010.000.000.001",
          cores: 4,
          metadata: { team: "ops" },
          license_id: "lic-1111-2222",
        },
      ]),
    );
    expect(trackedEvents()).toEqual(["Machine Created"]);
  });
});

describe("editing a machine", () => {
  it("shows the native failure in the dialog, and starts clean when opened again", async () => {
    const user = userEvent.setup();
    const box = machine(3, { name: "box", metadata: { tier: "gold" } });
    const { inputs } = setup([box], {
      "machine.update_machine": () => {
        throw new NativeRefusal(400, "Failed to update machine: name is taken");
      },
    });
    const openEdit = async () => {
      await user.click(within(rowOf(await screen.findByText("box"))).getByRole("button", { name: "Open menu" }));
      await user.click(screen.getByRole("menuitem", { name: "Edit Machine" }));
      return screen.findByRole("dialog", { name: "Edit Machine" });
    };
    let dialog = await openEdit();
    await user.type(within(dialog).getByLabelText("Name"), " 2");
    await user.click(within(dialog).getByRole("button", { name: "Update Machine" }));
    expect(await within(dialog).findByText("Failed to update machine: name is taken")).toBeInTheDocument();
    // Only what changed goes out.
    expect(inputs("machine.update_machine")).toEqual([[box.id, { name: "box 2" }]]);
    expect(consoleError).toHaveBeenCalledWith("Machine update failed:", expect.anything());
    expect(trackedEvents()).toEqual([]);
    await user.click(within(dialog).getByRole("button", { name: "Cancel" }));
    dialog = await openEdit();
    expect(within(dialog).queryByText(/name is taken/)).toBeNull();
  });
});

describe("deactivating a machine", () => {
  it("is confirmed by the first 8 characters of a nameless machine's id, even with a hostname", async () => {
    const user = userEvent.setup();
    const nameless = machine(5, { hostname: "h5" });
    const { inputs } = setup([nameless], { "machine.deactivate_machine": () => null });
    await user.click(within(rowOf(await screen.findByText("h5"))).getByRole("button", { name: "Open menu" }));
    await user.click(screen.getByRole("menuitem", { name: "Deactivate" }));
    const dialog = await screen.findByRole("dialog", { name: "Deactivate Machine" });
    const confirm = within(dialog).getByRole("button", { name: "Yes, Deactivate Machine" });
    expect(within(dialog).getByLabelText("Type 00000005 to confirm")).toHaveAttribute("placeholder", "00000005");
    await user.type(within(dialog).getByRole("textbox"), "h5");
    expect(confirm).toBeDisabled();
    await user.clear(within(dialog).getByRole("textbox"));
    await user.type(within(dialog).getByRole("textbox"), " 00000005 ");
    expect(confirm).toBeEnabled();
    await user.click(confirm);
    expect(await screen.findByText("Machine deactivated successfully")).toBeInTheDocument();
    expect(inputs("machine.deactivate_machine")).toEqual([nameless.id]);
    expect(trackedEvents()).toEqual(["Machine Deactivated"]);
  });

  it("shows the fixed text, not the native message, when the native side refuses", async () => {
    const user = userEvent.setup();
    setup([machine(6, { name: "six" })], {
      "machine.deactivate_machine": () => {
        throw new NativeRefusal(404, "Failed to find machine: gone");
      },
    });
    await user.click(within(rowOf(await screen.findByText("six"))).getByRole("button", { name: "Open menu" }));
    await user.click(screen.getByRole("menuitem", { name: "Deactivate" }));
    const dialog = await screen.findByRole("dialog", { name: "Deactivate Machine" });
    await user.type(within(dialog).getByRole("textbox"), "six");
    await user.click(within(dialog).getByRole("button", { name: "Yes, Deactivate Machine" }));
    expect(await screen.findByText("Failed to deactivate machine")).toBeInTheDocument();
    expect(screen.queryByText(/gone/)).toBeNull();
    expect(screen.getByRole("dialog", { name: "Deactivate Machine" })).toBeInTheDocument();
  });
});
