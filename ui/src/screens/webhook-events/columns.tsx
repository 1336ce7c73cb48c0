import type { ColumnDef } from "@tanstack/react-table";
import { ActivityIcon, EyeIcon, RefreshCwIcon, Trash2Icon } from "lucide-react";
import type { WebhookEventResponse } from "@/bindings";
import { Badge } from "@/kit/badge";
import { cn } from "@/kit/cn";
import { CellText, Dash, menuColumn, type RowMenuEntry } from "@/screens/kit";
import { localDate } from "@/lib/dates";
import { retryRunningAtom } from "./data";
import { canRetry, deliveryStatusLabel, deliveryStatusVariant, endpointCellText, responseCodeBadge } from "./display";

export interface EventRowHandlers {
  onViewWebhookEvent: (event: WebhookEventResponse) => void;
  onDeleteWebhookEvent: (event: WebhookEventResponse) => void;
  retryWebhookEvent: (id: string) => void;
}

export function StatusBadge({ status }: { status: string }) {
  const variant = deliveryStatusVariant(status);
  return (
    <Badge
      variant={variant}
      className={cn(
        "gap-1 text-xs",
        variant === "destructive" && "text-white",
        variant === "default" && "bg-green-100 text-green-800 hover:bg-green-200",
      )}
    >
      <ActivityIcon className="size-3" />
      {deliveryStatusLabel(status)}
    </Badge>
  );
}

export function ResponseCodeBadge({ code, className }: { code: number | null; className?: string }) {
  const badge = responseCodeBadge(code);
  if (!badge) return <Dash />;
  return (
    <Badge variant={badge.variant} className={className}>
      {badge.text}
    </Badge>
  );
}

export function webhookEventColumns(handlers: EventRowHandlers): ColumnDef<WebhookEventResponse>[] {
  const menu: RowMenuEntry<WebhookEventResponse>[] = [
    { label: "View Details", icon: EyeIcon, onSelect: handlers.onViewWebhookEvent },
    {
      label: "Retry",
      icon: RefreshCwIcon,
      onSelect: (event) => handlers.retryWebhookEvent(event.id),
      show: (event) => canRetry(event.status),
      disabled: retryRunningAtom,
    },
    "separator",
    { label: "Delete", icon: Trash2Icon, onSelect: handlers.onDeleteWebhookEvent, destructive: true },
  ];
  return [
    {
      id: "event",
      header: "Event",
      meta: { className: "pl-0", grow: 1.5, minWidth: 8 },
      cell: ({ row }) => (
        <div>
          <CellText text={row.original.event} className="font-medium" />
          <CellText text={row.original.id} className="text-muted-foreground font-mono text-xs" />
        </div>
      ),
    },
    {
      id: "status",
      header: "Status",
      meta: { width: 7.5, minWidth: 6 },
      cell: ({ row }) => <StatusBadge status={row.original.status} />,
    },
    {
      id: "endpoint",
      header: "Endpoint",
      meta: { minWidth: 6 },
      cell: ({ row }) =>
        row.original.endpoint === "" ? (
          <Dash />
        ) : (
          <CellText
            text={endpointCellText(row.original.endpoint)}
            title={row.original.endpoint}
            className="text-muted-foreground font-mono text-xs"
          />
        ),
    },
    {
      id: "response",
      header: "Response",
      meta: { width: 5.5, minWidth: 5 },
      cell: ({ row }) => <ResponseCodeBadge code={row.original.last_response_code} className="text-xs" />,
    },
    {
      id: "created",
      header: "Created",
      meta: { width: 6.5, minWidth: 6 },
      cell: ({ row }) => <CellText text={localDate(row.original.created)} />,
    },
    { ...menuColumn(menu), meta: { width: 3, className: "pr-0" } },
  ];
}
