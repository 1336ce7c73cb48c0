import type { ColumnDef } from "@tanstack/react-table";
import { CopyIcon, EyeIcon, SquarePenIcon, TrashIcon } from "lucide-react";
import type { ProductResponse } from "@/bindings";
import { Badge } from "@/kit/badge";
import { ActivityCell, CellText, copyQuietly, Dash, menuColumn, type RowMenuEntry, sortable } from "@/screens/kit";
import { capitalizeFirst, distributionStrategyVariant, platformText, productPlatformIcon, visiblePlatforms } from "./display";

export interface ProductRowHandlers {
  onViewProduct: (product: ProductResponse) => void;
  onEditProduct: (product: ProductResponse) => void;
  onDeleteProduct: (product: ProductResponse) => void;
}

export function productMenu(handlers: ProductRowHandlers): RowMenuEntry<ProductResponse>[] {
  return [
    {
      label: "Copy Product ID",
      icon: CopyIcon,
      onSelect: (p) => copyQuietly(p.id, "Failed to copy product ID:"),
    },
    "separator",
    { label: "View Details", icon: EyeIcon, onSelect: handlers.onViewProduct },
    { label: "Edit Product", icon: SquarePenIcon, onSelect: handlers.onEditProduct },
    "separator",
    { label: "Delete Product", icon: TrashIcon, onSelect: handlers.onDeleteProduct, destructive: true },
  ];
}

function Platforms({ platforms }: { platforms: string[] | null }) {
  const { visible, extra } = visiblePlatforms(platforms);
  if (visible.length === 0) return <Dash />;
  return (
    <div className="flex flex-wrap items-center gap-2">
      {visible.map((platform, index) => {
        const Icon = productPlatformIcon(platform);
        return (
          <span key={index} className="text-muted-foreground inline-flex max-w-full min-w-0 items-center gap-1 text-sm">
            <Icon className="size-3 shrink-0" />
            <CellText text={platformText(platform)} />
          </span>
        );
      })}
      {extra > 0 && <span className="text-muted-foreground text-xs">+{extra} more</span>}
    </div>
  );
}

export function productColumns(
  supportsProductCode: boolean,
  handlers: ProductRowHandlers,
): ColumnDef<ProductResponse, unknown>[] {
  const columns: ColumnDef<ProductResponse, unknown>[] = [
    {
      accessorKey: "name",
      header: sortable("Name"),
      meta: { grow: 1.5, minWidth: 8.25 },
      cell: ({ row }) => (
        <div className="flex flex-col">
          <CellText text={row.original.name} className="font-medium" />
          {row.original.url && (
            <CellText text={row.original.url} className="text-muted-foreground text-xs" />
          )}
        </div>
      ),
    },
  ];
  if (supportsProductCode) {
    columns.push({
      accessorKey: "code",
      header: sortable("Code"),
      meta: { width: 7, minWidth: 5 },
      cell: ({ row }) =>
        row.original.code ? (
          <code className="bg-muted block max-w-fit truncate rounded px-1.5 py-0.5 font-mono text-xs" title={row.original.code}>
            {row.original.code}
          </code>
        ) : (
          <Dash />
        ),
    });
  }
  columns.push(
    {
      accessorKey: "distribution_strategy",
      header: sortable("Distribution"),
      meta: { width: 8, minWidth: 7 },
      cell: ({ row }) => {
        const strategy = row.original.distribution_strategy;
        if (!strategy) return <Dash />;
        return (
          <Badge variant={distributionStrategyVariant(strategy)} className="max-w-full" title={capitalizeFirst(strategy)}>
            <span className="truncate">{capitalizeFirst(strategy)}</span>
          </Badge>
        );
      },
    },
    {
      id: "platforms",
      header: "Platforms",
      enableSorting: false,
      meta: { minWidth: 6 },
      cell: ({ row }) => <Platforms platforms={row.original.platforms} />,
    },
    {
      accessorKey: "updated",
      header: sortable("Activity"),
      meta: { width: 11.5, minWidth: 6.5 },
      cell: ({ row }) => <ActivityCell created={row.original.created} updated={row.original.updated} />,
    },
    menuColumn(productMenu(handlers)) as ColumnDef<ProductResponse, unknown>,
  );
  return columns;
}
