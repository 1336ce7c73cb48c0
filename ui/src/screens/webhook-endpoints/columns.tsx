import type { ColumnDef } from "@tanstack/react-table";
import { CopyIcon, EyeIcon, SquarePenIcon, Trash2Icon } from "lucide-react";
import { toast } from "sonner";
import type { WebhookEndpointResponse } from "@/bindings";
import { Badge } from "@/kit/badge";
import { CellText, copyQuietly, menuColumn, type RowMenuEntry } from "@/screens/kit";
import {
  localDate,
  moreBadgeText,
  signatureAlgorithmLabel,
  subscriptionBadges,
  truncate,
  URL_CELL_LENGTH,
} from "./display";

export interface EndpointRowHandlers {
  onViewEndpoint: (endpoint: WebhookEndpointResponse) => void;
  onEditEndpoint: (endpoint: WebhookEndpointResponse) => void;
  onDeleteEndpoint: (endpoint: WebhookEndpointResponse) => void;
}

// The row menu's copies report success at once; a refused clipboard only reaches the console.
function copyAndSay(text: string, toastText: string) {
  copyQuietly(text, "Failed to copy:");
  toast.success(toastText);
}

function SubscriptionsCell({ subscriptions }: { subscriptions: string[] }) {
  const { shown, more } = subscriptionBadges(subscriptions);
  return (
    // The badges wrap inside the cell rather than each shrinking to a letter; one longer than the
    // cell is cut, its name on hover.
    <div className="flex min-w-0 flex-wrap items-center gap-1">
      {shown.map((label, index) => (
        <Badge key={`${index}-${label}`} variant="secondary" className="text-xs">
          {label}
        </Badge>
      ))}
      {more > 0 && (
        <Badge variant="outline" className="shrink-0 text-xs">
          {moreBadgeText(more)}
        </Badge>
      )}
    </div>
  );
}

export function webhookEndpointColumns(handlers: EndpointRowHandlers): ColumnDef<WebhookEndpointResponse>[] {
  const menu: RowMenuEntry<WebhookEndpointResponse>[] = [
    { label: "View Details", icon: EyeIcon, onSelect: handlers.onViewEndpoint },
    { label: "Copy URL", icon: CopyIcon, onSelect: (e) => copyAndSay(e.url, "URL copied to clipboard") },
    { label: "Copy ID", icon: CopyIcon, onSelect: (e) => copyAndSay(e.id, "Endpoint ID copied to clipboard") },
    { label: "Edit", icon: SquarePenIcon, onSelect: handlers.onEditEndpoint },
    "separator",
    { label: "Delete", icon: Trash2Icon, onSelect: handlers.onDeleteEndpoint, destructive: true },
  ];
  return [
    {
      id: "url",
      header: "URL",
      meta: { className: "pl-0", grow: 1.5, minWidth: 8 },
      cell: ({ row }) => (
        <div>
          <CellText
            text={truncate(row.original.url, URL_CELL_LENGTH)}
            title={row.original.url}
            className="font-medium"
          />
          <CellText text={row.original.id} className="text-muted-foreground font-mono text-xs" />
        </div>
      ),
    },
    {
      id: "subscriptions",
      header: "Subscriptions",
      meta: { minWidth: 7 },
      cell: ({ row }) => <SubscriptionsCell subscriptions={row.original.subscriptions} />,
    },
    {
      id: "signature_algorithm",
      header: "Algorithm",
      meta: { width: 8.5, minWidth: 6.5 },
      cell: ({ row }) => (
        <Badge variant="outline" className="text-xs">
          {signatureAlgorithmLabel(row.original.signature_algorithm)}
        </Badge>
      ),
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
