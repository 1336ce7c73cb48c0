import { act, render, screen } from "@testing-library/react";
import { atom, createStore, Provider } from "jotai";
import userEvent from "@testing-library/user-event";
import { CopyIcon, EyeIcon, TrashIcon } from "lucide-react";
import { describe, expect, it, vi } from "vitest";
import { RowMenu, visibleEntries, type RowMenuEntry } from "./RowMenu";

type Item = { id: string; active: boolean };
const onView = vi.fn();
const entries: RowMenuEntry<Item>[] = [
  { label: "Copy ID", icon: CopyIcon, onSelect: () => {} },
  "separator",
  { label: "Suspend", icon: EyeIcon, onSelect: () => {}, show: (r) => r.active },
  { label: "Reinstate", icon: EyeIcon, onSelect: () => {}, show: (r) => !r.active },
  "separator",
  { label: "Delete", icon: TrashIcon, onSelect: onView, destructive: true, show: (r) => r.active },
];
const labels = (row: Item) => visibleEntries(entries, row).map((e) => (e === "separator" ? "|" : e.label));

describe("row menus", () => {
  it("shows the items whose predicate holds, with separators only between shown groups", () => {
    expect(labels({ id: "a", active: true })).toEqual(["Copy ID", "|", "Suspend", "|", "Delete"]);
    expect(labels({ id: "b", active: false })).toEqual(["Copy ID", "|", "Reinstate"]);
  });

  it("opens under its caption and runs the chosen item with the row, then closes", async () => {
    const user = userEvent.setup();
    render(<RowMenu row={{ id: "a", active: true }} entries={entries} />);
    await user.click(screen.getByRole("button", { name: "Open menu" }));
    expect(screen.getByText("Actions")).toBeInTheDocument();
    expect(screen.queryByRole("menuitem", { name: "Reinstate" })).toBeNull();
    await user.click(screen.getByRole("menuitem", { name: "Delete" }));
    expect(onView).toHaveBeenCalledWith({ id: "a", active: true });
    expect(screen.queryByRole("menu")).toBeNull();
  });
});

describe("row menu items held while a change runs", () => {
  it("follows the running state while the menu stays open, and cannot be chosen while held", async () => {
    const user = userEvent.setup();
    const onSuspend = vi.fn();
    const running = atom<string[]>(["a"]);
    const held = atom((get) => {
      const ids = get(running);
      return (row: Item) => ids.includes(row.id);
    });
    const store = createStore();
    render(
      <Provider store={store}>
        <RowMenu
          row={{ id: "a", active: true }}
          entries={[{ label: "Suspend", icon: EyeIcon, onSelect: onSuspend, disabled: held }]}
        />
      </Provider>,
    );
    await user.click(screen.getByRole("button", { name: "Open menu" }));
    const item = screen.getByRole("menuitem", { name: "Suspend" });
    expect(item).toHaveAttribute("data-disabled");
    await user.click(item);
    expect(onSuspend).not.toHaveBeenCalled();
    act(() => store.set(running, []));
    expect(screen.getByRole("menuitem", { name: "Suspend" })).not.toHaveAttribute("data-disabled");
    await user.click(screen.getByRole("menuitem", { name: "Suspend" }));
    expect(onSuspend).toHaveBeenCalledOnce();
  });
});
