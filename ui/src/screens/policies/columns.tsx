import type { ColumnDef } from "@tanstack/react-table";
import { CopyIcon, EyeIcon, SquarePenIcon, TrashIcon } from "lucide-react";
import type { PolicyResponse } from "@/bindings";
import { useProductName } from "@/screens/licenses/owners";
import { ActivityCell, CellText, copyQuietly, menuColumn, type RowMenuEntry, sortable } from "@/screens/kit";
import { AttributeBadges } from "./dialogs";
import {
  authenticationStrategyLabel,
  expirationStrategyLabel,
  formatMachineLimit,
  formatPolicyDuration,
} from "./display";

export interface PolicyRowHandlers {
  onViewPolicy: (policy: PolicyResponse) => void;
  onEditPolicy: (policy: PolicyResponse) => void;
  onDeletePolicy: (policy: PolicyResponse) => void;
}

export function policyMenu(handlers: PolicyRowHandlers): RowMenuEntry<PolicyResponse>[] {
  return [
    { label: "Copy Policy ID", icon: CopyIcon, onSelect: (p) => copyQuietly(p.id, "Failed to copy policy ID:") },
    "separator",
    { label: "View Details", icon: EyeIcon, onSelect: handlers.onViewPolicy },
    { label: "Edit Policy", icon: SquarePenIcon, onSelect: handlers.onEditPolicy },
    "separator",
    { label: "Delete Policy", icon: TrashIcon, onSelect: handlers.onDeletePolicy, destructive: true },
  ];
}

/** The product's name among every product of the account, looked up as they arrive. */
function ProductName({ productId }: { productId: string | null }) {
  return <CellText text={useProductName(productId)} className="text-muted-foreground text-xs" />;
}

// Eight columns cannot share the smallest window and leave the names more than a word: there the
// activity (which the details show whole) is left out. The name keeps room for a few words; each
// other least width is what its header needs (on two lines where it has two words).
export function policyColumns(handlers: PolicyRowHandlers): ColumnDef<PolicyResponse, unknown>[] {
  return [
    {
      accessorKey: "name",
      header: sortable("Name"),
      meta: { minWidth: 8.25 },
      cell: ({ row }) => (
        <div className="flex flex-col">
          <CellText text={row.original.name} className="font-medium" />
          <ProductName productId={row.original.product_id} />
        </div>
      ),
    },
    {
      id: "attributes",
      header: "Attributes",
      enableSorting: false,
      meta: { width: 6.5, minWidth: 6.25 },
      cell: ({ row }) => <AttributeBadges policy={row.original} />,
    },
    {
      accessorKey: "duration",
      header: sortable("Duration"),
      meta: { width: 5.5, minWidth: 5 },
      cell: ({ row }) => <CellText text={formatPolicyDuration(row.original.duration)} />,
    },
    {
      accessorKey: "authentication_strategy",
      header: sortable("Authentication"),
      meta: { width: 7.75, minWidth: 7.75 },
      cell: ({ row }) => (
        <CellText text={authenticationStrategyLabel(row.original.authentication_strategy)} className="font-medium" />
      ),
    },
    {
      accessorKey: "expiration_strategy",
      header: sortable("Expiration"),
      meta: { width: 8, minWidth: 5.5 },
      cell: ({ row }) => <CellText text={expirationStrategyLabel(row.original.expiration_strategy)} />,
    },
    {
      accessorKey: "max_machines",
      header: sortable("Machine Limit"),
      meta: { width: 7, minWidth: 4.75 },
      cell: ({ row }) => <CellText text={formatMachineLimit(row.original.max_machines)} />,
    },
    {
      accessorKey: "updated",
      header: sortable("Activity"),
      meta: { width: 11.5, minWidth: 4.5, dropBelow: 48 },
      cell: ({ row }) => <ActivityCell created={row.original.created} updated={row.original.updated} />,
    },
    menuColumn(policyMenu(handlers)) as ColumnDef<PolicyResponse, unknown>,
  ];
}
