import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LicenseResponse, MachineResponse } from "@/bindings";
import { AddMachineDialog } from "@/screens/machines/dialogs";
import { pagedRows, renderScreen } from "@/test/screens";

const licence = (n: number, extra: Partial<LicenseResponse> = {}) =>
  ({
    id: `lic-${String(n).padStart(4, "0")}-aaaa`,
    name: `Licence ${n}`,
    key: `KEY${String(n).padStart(4, "0")}-ABCDEFGHIJ-${n}`,
    status: "ACTIVE",
    ...extra,
  }) as LicenseResponse;

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

async function openSelect(licences: LicenseResponse[]) {
  const view = renderScreen(<AddMachineDialog isOpen onOpenChange={() => {}} />, {
    "license.list_licenses": pagedRows(licences),
    "machine.create_machine": (input) => ({ id: "m-1", name: null, ...(input as object) }) as MachineResponse,
  });
  const dialog = await screen.findByRole("dialog", { name: "Add New Machine" });
  await userEvent.click(within(dialog).getByRole("combobox", { name: "License *" }));
  return { view, dialog, listbox: await within(dialog).findByRole("listbox") };
}

describe("a select over records", () => {
  it("offers every record, fetched page by page, not the first page", async () => {
    const all = Array.from({ length: 145 }, (_, i) => licence(i + 1));
    const { view, listbox } = await openSelect(all);
    await waitFor(() => expect(within(listbox).getAllByRole("option")).toHaveLength(145));
    expect(view.inputs("license.list_licenses")).toEqual([
      expect.objectContaining({ page_number: 1, page_size: 100, page_cursor: null }),
      expect.objectContaining({ page_number: null, page_size: 100, page_cursor: all[99].id }),
    ]);
  }, 30_000);

  it("narrows as the user types, and the chosen record is what is sent", async () => {
    const all = Array.from({ length: 45 }, (_, i) => licence(i + 1));
    const { view, dialog, listbox } = await openSelect(all);
    await within(listbox).findAllByRole("option");
    await userEvent.keyboard("Licence 4");
    expect(within(listbox).getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Licence 4",
      ...Array.from({ length: 6 }, (_, i) => `Licence ${40 + i}`),
    ]);
    await userEvent.keyboard("2{Enter}");
    expect(within(dialog).getByRole("combobox", { name: "License *" })).toHaveTextContent("Licence 42");
    await userEvent.type(within(dialog).getByLabelText("Fingerprint *"), "fp-1");
    await userEvent.click(within(dialog).getByRole("button", { name: "Create Machine" }));
    await waitFor(() => expect(view.inputs("machine.create_machine")).toHaveLength(1));
    expect(view.inputs("machine.create_machine")[0]).toMatchObject({ license_id: "lic-0042-aaaa" });
  }, 30_000);

  it("tells records of one name apart by their masked keys", async () => {
    const { listbox } = await openSelect([
      licence(1, { name: "Studio" }),
      licence(2, { name: "Studio" }),
      licence(3, { name: "Solo" }),
    ]);
    await waitFor(() =>
      expect(within(listbox).getAllByRole("option").map((o) => o.textContent)).toEqual([
        "StudioKEY0001-AB...GHIJ-1",
        "StudioKEY0002-AB...GHIJ-2",
        "Solo",
      ]),
    );
  }, 30_000);

  it("Escape closes the list, not the dialog", async () => {
    const { dialog } = await openSelect([licence(1)]);
    await userEvent.keyboard("{Escape}");
    expect(within(dialog).queryByRole("listbox")).toBeNull();
    expect(screen.getByRole("dialog", { name: "Add New Machine" })).toBeInTheDocument();
  }, 30_000);
});
