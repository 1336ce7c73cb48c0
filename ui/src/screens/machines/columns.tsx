import type { ColumnDef } from "@tanstack/react-table";
import { ActivityIcon, CpuIcon, EyeIcon, RotateCcwIcon, SquarePenIcon, Trash2Icon } from "lucide-react";
import type { MachineResponse } from "@/bindings";
import { Badge } from "@/kit/badge";
import { cn } from "@/kit/cn";
import { localDate } from "@/lib/dates";
import { CellText, menuColumn, type RowMenuEntry } from "@/screens/kit";
import { canResetHeartbeat, coresText, heartbeatStyle, machineDisplayName, platformIcon, tableHeartbeatStatus } from "./display";

/** The heartbeat badge, and the "Heartbeat" badge of a machine that must send them. */
export function HeartbeatBadges({ machine, status }: { machine: MachineResponse; status: string | null }) {
  const style = heartbeatStyle(status);
  return (
    <div className="flex min-w-0 flex-wrap items-center gap-1">
      <Badge variant={style.variant} className={cn("gap-1 text-xs", style.className)}>
        <ActivityIcon className="size-3" />
        {style.label}
      </Badge>
      {machine.require_heartbeat && (
        <Badge variant="outline" className="text-xs">
          Heartbeat
        </Badge>
      )}
    </div>
  );
}

export function PlatformText({ platform }: { platform: string | null }) {
  if (!platform) return <span className="text-muted-foreground text-sm">—</span>;
  const Icon = platformIcon(platform);
  return (
    <div className="flex items-center gap-2">
      <Icon className="size-4 shrink-0" />
      <CellText text={platform} className="text-muted-foreground min-w-0" />
    </div>
  );
}

export interface MachineRowHandlers {
  onViewMachine: (machine: MachineResponse) => void;
  onEditMachine: (machine: MachineResponse) => void;
  onDeactivateMachine: (machine: MachineResponse) => void;
  onResetHeartbeat: (machine: MachineResponse) => void;
}

function machineMenu(handlers: MachineRowHandlers): RowMenuEntry<MachineResponse>[] {
  return [
    { label: "View Details", icon: EyeIcon, onSelect: handlers.onViewMachine },
    { label: "Edit Machine", icon: SquarePenIcon, onSelect: handlers.onEditMachine },
    { label: "Reset Heartbeat", icon: RotateCcwIcon, onSelect: handlers.onResetHeartbeat, show: canResetHeartbeat },
    "separator",
    { label: "Deactivate", icon: Trash2Icon, onSelect: handlers.onDeactivateMachine, destructive: true },
  ];
}

// Rows stay in the order the service sent them: no column sorts.
export function machineColumns(handlers: MachineRowHandlers): ColumnDef<MachineResponse>[] {
  return [
    {
      id: "machine",
      header: "Machine",
      enableSorting: false,
      meta: { className: "pl-0", minWidth: 7 },
      cell: ({ row }) => (
        <div>
          <CellText text={machineDisplayName(row.original)} className="font-medium" />
          <CellText text={row.original.fingerprint} className="text-muted-foreground font-mono text-xs" />
        </div>
      ),
    },
    {
      id: "status",
      header: "Status",
      enableSorting: false,
      meta: { width: 10, minWidth: 7 },
      cell: ({ row }) => (
        <HeartbeatBadges machine={row.original} status={tableHeartbeatStatus(row.original.heartbeat_status)} />
      ),
    },
    {
      id: "platform",
      header: "Platform",
      enableSorting: false,
      meta: { grow: 0.5, minWidth: 5.5 },
      cell: ({ row }) => <PlatformText platform={row.original.platform} />,
    },
    {
      id: "cores",
      header: "Cores",
      enableSorting: false,
      meta: { width: 5, minWidth: 4.5 },
      cell: ({ row }) =>
        row.original.cores ? (
          <div className="flex items-center gap-1">
            <CpuIcon className="text-muted-foreground size-4 shrink-0" />
            <CellText text={coresText(row.original.cores)} />
          </div>
        ) : (
          <span className="text-muted-foreground">—</span>
        ),
    },
    {
      id: "created",
      header: "Created",
      enableSorting: false,
      meta: { width: 6.5, minWidth: 5.5 },
      cell: ({ row }) => <CellText text={localDate(row.original.created)} />,
    },
    { ...menuColumn(machineMenu(handlers)), meta: { width: 3, className: "pr-0" } },
  ];
}
