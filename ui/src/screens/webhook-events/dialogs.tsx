import { AlertTriangleIcon } from "lucide-react";
import type { WebhookEventResponse } from "@/bindings";
import { localDateTime } from "@/lib/dates";
import { ConfirmDialog, CopyableField, DetailField, DetailsDialog, JsonTree, useDialogAction } from "@/screens/kit";
import { ResponseCodeBadge, StatusBadge } from "./columns";
import { useWebhookEventActions } from "./data";
import { payloadView, responseBodyView, type ContentView } from "./display";

interface EventDialogProps {
  isOpen: boolean;
  onOpenChange: (open: boolean) => void;
  webhookEvent: WebhookEventResponse | null;
}

/** A payload or body from the service: a JSON tree, or the text itself; never markup. */
export function ContentBox({ view }: { view: ContentView }) {
  return (
    <div className="bg-muted/50 max-h-80 overflow-auto rounded-md border p-3" data-slot="content-box">
      {view.kind === "empty" && <p className="text-muted-foreground text-sm">No payload data</p>}
      {view.kind === "tree" && <JsonTree value={view.value} />}
      {view.kind === "text" && (
        <pre className="font-mono text-xs break-words whitespace-pre-wrap select-text">{view.text}</pre>
      )}
    </div>
  );
}

export function WebhookEventDetailsDialog({ isOpen, onOpenChange, webhookEvent }: EventDialogProps) {
  if (!webhookEvent) return null;
  const body = responseBodyView(webhookEvent.last_response_body);
  return (
    <DetailsDialog
      open={isOpen}
      onOpenChange={onOpenChange}
      title="Webhook Event Details"
      description="View detailed information about this webhook event."
      className="max-w-4xl"
    >
      <CopyableField label="Event ID" value={webhookEvent.id} />
      <div className="grid grid-cols-2 gap-4">
        <DetailField label="Event Type">
          <div className="text-sm font-medium">{webhookEvent.event}</div>
        </DetailField>
        <DetailField label="Status">
          <StatusBadge status={webhookEvent.status} />
        </DetailField>
      </div>
      <DetailField label="Endpoint">
        <div className="text-sm break-all">{webhookEvent.endpoint}</div>
      </DetailField>
      <div className="grid grid-cols-2 gap-4">
        <DetailField label="Created">
          <div className="text-sm">{localDateTime(webhookEvent.created, "medium")}</div>
        </DetailField>
        <DetailField label="Updated">
          <div className="text-sm">{localDateTime(webhookEvent.updated, "medium")}</div>
        </DetailField>
      </div>
      <DetailField label="Response Code">
        <ResponseCodeBadge code={webhookEvent.last_response_code} />
      </DetailField>
      {body && (
        <DetailField label="Response Body">
          <ContentBox view={body} />
        </DetailField>
      )}
      <DetailField label="Event Payload">
        <ContentBox view={payloadView(webhookEvent.payload)} />
      </DetailField>
    </DetailsDialog>
  );
}

export function DeleteWebhookEventDialog({ isOpen, onOpenChange, webhookEvent }: EventDialogProps) {
  const { deleteWebhookEvent } = useWebhookEventActions();
  const action = useDialogAction({
    open: isOpen,
    onOpenChange,
    recordId: webhookEvent?.id,
    fallback: "Failed to delete webhook event",
    failureShows: "toast",
  });
  if (!webhookEvent) return null;
  return (
    <ConfirmDialog
      open={isOpen}
      onOpenChange={action.onOpenChange}
      title={
        <span className="flex items-center gap-2">
          <AlertTriangleIcon className="text-destructive size-5" />
          Delete Webhook Event
        </span>
      }
      description={
        <>
          Are you sure you want to delete this webhook event? This action cannot be undone.
          <br />
          <br />
          <strong>Event:</strong> {webhookEvent.event}
          <br />
          <strong>ID:</strong> {webhookEvent.id}
        </>
      }
      confirmLabel="Delete Event"
      pendingLabel="Deleting..."
      destructive
      isPending={action.busy}
      onConfirm={() =>
        // Like every alert-dialog action, confirming closes at once; the toast tells the outcome.
        void action.run(async () => {
          const { id } = webhookEvent;
          onOpenChange(false);
          await deleteWebhookEvent(id);
          return null;
        })
      }
    />
  );
}
