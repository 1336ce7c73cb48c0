import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LicenseResponse, MachineResponse } from "@/bindings";
import { AddMachineDialog } from "@/screens/machines/dialogs";
import { NativeRefusal } from "@/test/rpcHost";
import { pagedRows, renderScreen } from "@/test/screens";
import { distinguishOptions, narrowOptions, type RecordOption } from "./RecordSelect";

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

describe("narrowing by the typed text", () => {
  const option = (label: string, detail?: string): RecordOption => ({ value: label, label, detail });
  const given = [
    option("Product 23"),
    option("my product 2"),
    option("product 2"),
    option("Product 2 "),
    option("Product 2"),
    option("Product 20"),
    option("Studio", "Product 2 key"),
    option("Other"),
  ];
  it.each([
    // exact as typed, look-alikes, exact ignoring case, beginning with it, holding it (label or detail)
    ["Product 2", ["Product 2", "Product 2 ", "product 2", "Product 23", "Product 20", "my product 2", "Studio"]],
    ["  product 2 ", ["product 2", "Product 2 ", "Product 2", "Product 23", "Product 20", "my product 2", "Studio"]],
    ["PRODUCT 23", ["Product 23"]],
    ["oth", ["Other"]],
    ["", given.map((o) => o.label)],
    ["   ", given.map((o) => o.label)],
    ["nothing", []],
  ])("%j gives %j", (typed, labels) => {
    expect(narrowOptions(given, typed).map((o) => o.label)).toEqual(labels);
  });

  // Newest first, as the service lists them: the look-alikes come before the exact name.
  const twins = [
    option("Twin 5\u00a0", "key-nbsp"),
    option("Twin 5 ", "key-space"),
    option("Twin  5", "key-run"),
    option("Twin\u200b 5", "key-zw"),
    option("twin 5", "key-lower"),
    option("Twin 5", "key-exact"),
    option("Twin 50", "key-50"),
  ];
  it.each([
    ["Twin 5", "Twin 5"],
    ["Twin 5 ", "Twin 5 "],
    ["Twin  5", "Twin  5"],
    ["Twin 5\u00a0", "Twin 5\u00a0"],
    // Typed with a stray blank that no record has: the name without it, then the look-alikes.
    [" Twin 5", "Twin 5"],
    ["Twin\u200b 5", "Twin\u200b 5"],
    ["twin 5", "twin 5"],
    ["TWIN 5", "Twin 5\u00a0"],
  ])("typing %j puts %j first", (typed, first) => {
    expect(narrowOptions(twins, typed)[0].label).toBe(first);
  });

  it("ranks the look-alikes of the typed name before other cases, longer names and the rest", () => {
    expect(narrowOptions(twins, "Twin 5").map((o) => o.detail)).toEqual([
      "key-exact",
      "key-nbsp",
      "key-space",
      "key-run",
      "key-zw",
      "key-lower",
      "key-50",
    ]);
  });
});

describe("telling look-alikes apart", () => {
  it.each<[string, RecordOption[], (string | undefined)[]]>([
    [
      "names that differ only in what a list does not show keep their detail",
      [
        { value: "a", label: "Twin 5", detail: "KEY-A" },
        { value: "b", label: "Twin 5 ", detail: "KEY-B" },
        { value: "c", label: "Twin 5\u00a0", detail: "KEY-C" },
        { value: "d", label: "Twin\u200b 5", detail: "KEY-D" },
        { value: "e", label: "Other", detail: "KEY-E" },
      ],
      ["KEY-A", "KEY-B", "KEY-C", "KEY-D", undefined],
    ],
    [
      "another case is not a look-alike",
      [
        { value: "a", label: "Studio", detail: "KEY-A" },
        { value: "b", label: "studio", detail: "KEY-B" },
      ],
      [undefined, undefined],
    ],
    [
      "a look-alike without a detail shows the start of its id",
      [
        { value: "0123456789abcdef", label: "Twin" },
        { value: "fedcba9876543210", label: " Twin" },
      ],
      ["01234567", "fedcba98"],
    ],
  ])("%s", (_, options, details) => {
    expect(distinguishOptions(options).map((o) => o.detail)).toEqual(details);
  });
});

describe("a select over records", () => {
  it("offers every record, fetched page by page, not the first page", async () => {
    const all = Array.from({ length: 145 }, (_, i) => licence(i + 1));
    const { view, listbox } = await openSelect(all);
    // Only the entries in view are drawn; each tells how many the list holds.
    await waitFor(() => expect(within(listbox).getAllByRole("option")[0]).toHaveAttribute("aria-setsize", "145"));
    expect(view.inputs("license.list_licenses")).toEqual([
      expect.objectContaining({ page_number: 1, page_size: 100, page_cursor: null }),
      expect.objectContaining({ page_number: null, page_size: 100, page_cursor: all[99].id }),
    ]);
    await userEvent.keyboard("Licence 145");
    expect(within(listbox).getAllByRole("option").map((o) => o.textContent)).toEqual(["Licence 145"]);
  }, 30_000);

  it("draws a few entries of ten thousand, and the keys and Enter reach the entry they name", async () => {
    const all = Array.from({ length: 10_000 }, (_, i) => licence(i + 1));
    const { dialog, listbox } = await openSelect(all);
    await waitFor(() => expect(within(listbox).getAllByRole("option")[0]).toHaveAttribute("aria-setsize", "10000"));
    expect(within(listbox).getAllByRole("option").length).toBeLessThan(30);
    const search = within(dialog).getByRole("textbox", { name: "Type to search..." });
    await userEvent.keyboard("{ArrowDown}{ArrowDown}");
    const active = document.getElementById(search.getAttribute("aria-activedescendant") ?? "");
    expect(active).toHaveTextContent("Licence 3");
    expect(active).toHaveAttribute("aria-posinset", "3");
    await userEvent.keyboard("{ArrowUp}{Enter}");
    expect(within(dialog).getByRole("combobox", { name: "License *" })).toHaveTextContent("Licence 2");
  }, 60_000);

  it("puts the record named exactly as typed first, so Enter picks it and not a newer one that holds the text", async () => {
    // The service lists newest first: "Licence 59" comes before "Licence 5".
    const { dialog, listbox } = await openSelect([licence(59), licence(50), licence(15), licence(5)]);
    await within(listbox).findAllByRole("option");
    await userEvent.keyboard("Licence 5");
    expect(within(listbox).getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Licence 5",
      "Licence 59",
      "Licence 50",
    ]);
    await userEvent.keyboard("{Enter}");
    expect(within(dialog).getByRole("combobox", { name: "License *" })).toHaveTextContent(/^Licence 5$/);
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

  it("picks the licence named exactly as typed among newer look-alikes, each shown with its key", async () => {
    const { dialog, listbox } = await openSelect([
      licence(3, { name: "Twin 5\u00a0" }),
      licence(2, { name: "Twin 5 " }),
      licence(1, { name: "Twin 5" }),
    ]);
    await within(listbox).findAllByRole("option");
    await userEvent.keyboard("Twin 5");
    expect(within(listbox).getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Twin 5KEY0001-AB...GHIJ-1",
      "Twin 5\u00a0KEY0003-AB...GHIJ-3",
      "Twin 5 KEY0002-AB...GHIJ-2",
    ]);
    await userEvent.keyboard("{Enter}");
    const trigger = within(dialog).getByRole("combobox", { name: "License *" });
    expect(trigger).toHaveTextContent("Twin 5KEY0001-AB...GHIJ-1", { normalizeWhitespace: false });
  }, 30_000);

  it("says why it offers nothing when the records could not be read, not that nothing matches", async () => {
    renderScreen(<AddMachineDialog isOpen onOpenChange={() => {}} />, {
      "license.list_licenses": () => {
        throw new NativeRefusal(401, "Failed to list licenses: the token was refused");
      },
    });
    const dialog = await screen.findByRole("dialog", { name: "Add New Machine" });
    await userEvent.click(within(dialog).getByRole("combobox", { name: "License *" }));
    const alert = await within(dialog).findByRole("alert");
    expect(alert).toHaveTextContent("Could not be loaded: Failed to list licenses: the token was refused");
    expect(within(dialog).queryByText("No matches")).toBeNull();
  }, 30_000);

  it("Escape closes the list, not the dialog", async () => {
    const { dialog } = await openSelect([licence(1)]);
    await userEvent.keyboard("{Escape}");
    expect(within(dialog).queryByRole("listbox")).toBeNull();
    expect(screen.getByRole("dialog", { name: "Add New Machine" })).toBeInTheDocument();
  }, 30_000);
});
