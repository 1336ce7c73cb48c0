// The action menu at the end of a table row.
import { atom, useAtomValue, type Atom } from "jotai";
import { MoreHorizontalIcon, type LucideIcon } from "lucide-react";
import { Button } from "@/kit/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "@/kit/dropdown-menu";

export interface RowMenuItem<T> {
  label: string;
  icon: LucideIcon;
  onSelect: (row: T) => void;
  destructive?: boolean;
  /** Shows the item only for rows where this holds; always shown without it. */
  show?: (row: T) => boolean;
  /**
   * Shown but not choosable while the atom's predicate holds for the row (a change for the row
   * already running). Read live by the open menu, so the columns never change with it.
   */
  disabled?: Atom<(row: T) => boolean>;
}

const neverDisabled = atom(() => () => false);

/** A list of items; `"separator"` draws a line between groups (dropped where a group is empty). */
export type RowMenuEntry<T> = RowMenuItem<T> | "separator";

/** The items of a row, with separators only between shown groups. */
export function visibleEntries<T>(entries: RowMenuEntry<T>[], row: T): RowMenuEntry<T>[] {
  const shown = entries.filter((e) => e === "separator" || !e.show || e.show(row));
  const result: RowMenuEntry<T>[] = [];
  for (const entry of shown) {
    if (entry === "separator" && (result.length === 0 || result[result.length - 1] === "separator")) continue;
    result.push(entry);
  }
  while (result[result.length - 1] === "separator") result.pop();
  return result;
}

export interface RowMenuProps<T> {
  row: T;
  entries: RowMenuEntry<T>[];
  /** The caption above the items. */
  label?: string;
}

export function RowMenu<T>({ row, entries, label = "Actions" }: RowMenuProps<T>) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button variant="ghost" className="size-8 p-0" aria-label="Open menu">
          <MoreHorizontalIcon className="size-4" />
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end" className="w-48">
        <DropdownMenuLabel>{label}</DropdownMenuLabel>
        {visibleEntries(entries, row).map((entry, index) =>
          entry === "separator" ? (
            <DropdownMenuSeparator key={`separator-${index}`} />
          ) : (
            <RowMenuItemView key={entry.label} entry={entry} row={row} />
          ),
        )}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

function RowMenuItemView<T>({ entry, row }: { entry: RowMenuItem<T>; row: T }) {
  const isDisabled = useAtomValue(entry.disabled ?? (neverDisabled as Atom<(row: T) => boolean>));
  const Icon = entry.icon;
  return (
    <DropdownMenuItem
      variant={entry.destructive ? "destructive" : "default"}
      disabled={isDisabled(row)}
      onSelect={() => entry.onSelect(row)}
    >
      <Icon />
      {entry.label}
    </DropdownMenuItem>
  );
}

/** The kit's menu column: no header, as wide as its button and the cell's padding, not sortable. */
export function menuColumn<T>(entries: RowMenuEntry<T>[]) {
  return {
    id: "actions",
    header: "",
    enableSorting: false,
    meta: { width: 3 },
    cell: ({ row }: { row: { original: T } }) => <RowMenu row={row.original} entries={entries} />,
  };
}
