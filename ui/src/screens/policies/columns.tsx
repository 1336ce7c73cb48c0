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

export function policyColumns(handlers: PolicyRowHandlers): ColumnDef<PolicyResponse, unknown>[] {
  return [
    {
      accessorKey: "name",
      header: sortable("Name"),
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
      meta: { className: "w-[18%]" },
      cell: ({ row }) => <AttributeBadges policy={row.original} />,
    },
    {
      accessorKey: "duration",
      header: sortable("Duration"),
      meta: { className: "w-[10%]" },
      cell: ({ row }) => <CellText text={formatPolicyDuration(row.original.duration)} />,
    },
    {
      accessorKey: "authentication_strategy",
      header: sortable("Authentication"),
      meta: { className: "w-[13%]" },
      cell: ({ row }) => (
        <CellText text={authenticationStrategyLabel(row.original.authentication_strategy)} className="font-medium" />
      ),
    },
    {
      accessorKey: "expiration_strategy",
      header: sortable("Expiration"),
      meta: { className: "w-[12%]" },
      cell: ({ row }) => <CellText text={expirationStrategyLabel(row.original.expiration_strategy)} />,
    },
    {
      accessorKey: "max_machines",
      header: sortable("Machine Limit"),
      meta: { className: "w-[12%]" },
      cell: ({ row }) => formatMachineLimit(row.original.max_machines),
    },
    {
      accessorKey: "updated",
      header: sortable("Activity"),
      meta: { className: "w-[10%]" },
      cell: ({ row }) => <ActivityCell created={row.original.created} updated={row.original.updated} />,
    },
    menuColumn(policyMenu(handlers)) as ColumnDef<PolicyResponse, unknown>,
  ];
}
