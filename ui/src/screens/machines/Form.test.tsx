import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { MachineResponse } from "@/bindings";
import { renderScreen } from "@/test/screens";
import { EditMachineDialog } from "./dialogs";

const machine = (ip: string) =>
  ({
    id: "m-1", fingerprint: "fp-1", name: "Build Box", platform: "linux", hostname: "build-01", ip, cores: 8,
    metadata: { rack: 4 }, require_heartbeat: false, heartbeat_status: "NOT_STARTED", heartbeat_duration: null,
    created: "", updated: "",
  }) as MachineResponse;

async function rename(stored: MachineResponse, name: string) {
  const view = renderScreen(<EditMachineDialog isOpen onOpenChange={() => {}} machine={stored} />, {
    "machine.update_machine": (input) => ({ ...stored, ...(input as [string, object])[1] }),
  });
  const dialog = await screen.findByRole("dialog", { name: "Edit Machine" });
  const field = within(dialog).getByLabelText("Name");
  await userEvent.clear(field);
  if (name !== "") await userEvent.type(field, name);
  await userEvent.click(within(dialog).getByRole("button", { name: "Update Machine" }));
  return { view, dialog };
}

describe("edit machine form", { timeout: 60_000 }, () => {
  it.each([
    ["an IPv6 address", "2001:db8::1"],
    ["an address the form would refuse if typed", "fe80::1%eth0"],
  ])("a machine holding %s can be renamed, and its address is not sent", async (_name, ip) => {
    const { view, dialog } = await rename(machine(ip), "Renamed Box");
    await waitFor(() => expect(view.inputs("machine.update_machine")).toEqual([["m-1", { name: "Renamed Box" }]]));
    expect(within(dialog).queryByText("Must be a valid IP address")).toBeNull();
  });

  it("an IPv6 address typed in is taken; a broken one is refused under its field", async () => {
    const view = renderScreen(<EditMachineDialog isOpen onOpenChange={() => {}} machine={machine("10.0.0.5")} />, {
      "machine.update_machine": () => machine("::1"),
    });
    const dialog = await screen.findByRole("dialog", { name: "Edit Machine" });
    const ip = within(dialog).getByLabelText("IP Address");
    await userEvent.clear(ip);
    await userEvent.type(ip, "2001:db8:::1");
    await userEvent.click(within(dialog).getByRole("button", { name: "Update Machine" }));
    expect(await within(dialog).findByText("Must be a valid IP address")).toBeInTheDocument();
    expect(view.inputs("machine.update_machine")).toEqual([]);
    await userEvent.clear(ip);
    await userEvent.type(ip, "2001:db8::1");
    await userEvent.click(within(dialog).getByRole("button", { name: "Update Machine" }));
    await waitFor(() => expect(view.inputs("machine.update_machine")).toEqual([["m-1", { ip: "2001:db8::1" }]]));
  });

  it("a name of only blanks clears the name; an untouched form is refused with nothing sent", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { view } = await rename(machine("10.0.0.5"), "   ");
    await waitFor(() => expect(view.inputs("machine.update_machine")).toEqual([["m-1", { name: null }]]));
  });

  it("a fraction of cores is refused under the field", async () => {
    const view = renderScreen(<EditMachineDialog isOpen onOpenChange={() => {}} machine={machine("10.0.0.5")} />, {});
    const dialog = await screen.findByRole("dialog", { name: "Edit Machine" });
    const cores = within(dialog).getByLabelText("CPU Cores");
    await userEvent.clear(cores);
    await userEvent.type(cores, "1.5");
    await userEvent.click(within(dialog).getByRole("button", { name: "Update Machine" }));
    expect(await within(dialog).findByText("Cores must be a whole number")).toBeInTheDocument();
    expect(view.inputs("machine.update_machine")).toEqual([]);
  });

  it("an untouched form says there is nothing to update and sends nothing", async () => {
    const onOpenChange = vi.fn();
    const view = renderScreen(<EditMachineDialog isOpen onOpenChange={onOpenChange} machine={machine("2001:db8::1")} />, {});
    const dialog = await screen.findByRole("dialog", { name: "Edit Machine" });
    await userEvent.click(within(dialog).getByRole("button", { name: "Update Machine" }));
    expect(await within(dialog).findByText("Nothing to update: no field was changed")).toBeInTheDocument();
    expect(view.inputs("machine.update_machine")).toEqual([]);
    expect(onOpenChange).not.toHaveBeenCalledWith(false);
  });
});
