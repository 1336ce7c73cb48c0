import { ExternalLinkIcon } from "lucide-react";
import type { WebhookEndpointResponse } from "@/bindings";
import { Badge } from "@/kit/badge";
import { Button } from "@/kit/button";
import { formatRelativeTime } from "@/lib/dates";
import { openExternal } from "@/shell/host";
import {
  confirmationName,
  consoleFailure,
  CopyableField,
  CopyButton,
  DetailField,
  DetailsDialog,
  FormDialog,
  isWebAddress,
  pageMessage,
  TypedConfirmDialog,
  useDialogAction,
} from "@/screens/kit";
import { useWebhookEndpointMutations } from "./data";
import {
  endpointConfirmationHost,
  localDateTime,
  signatureAlgorithmLabel,
  subscriptionCountText,
  subscriptionLabel,
} from "./display";
import { WEBHOOK_ENDPOINT_FORM_ID, WebhookEndpointForm } from "./Form";
import { isEmptyUpdate, NOTHING_TO_UPDATE } from "@/screens/kit/changes";
import { createEndpointRequest, editFormValues, updateEndpointRequest } from "./requests";
import type { WebhookEndpointFormValues } from "./schema";

interface DialogProps {
  isOpen: boolean;
  onOpenChange: (open: boolean) => void;
}

interface EndpointDialogProps extends DialogProps {
  endpoint: WebhookEndpointResponse | null;
}

export function CreateWebhookEndpointDialog({ isOpen, onOpenChange }: DialogProps) {
  const { createWebhookEndpoint } = useWebhookEndpointMutations();
  const { busy, error, run, onOpenChange: handleOpenChange } = useDialogAction({
    open: isOpen,
    onOpenChange,
    fallback: "Failed to create webhook endpoint",
    consoleText: "Failed to create webhook endpoint:",
  });

  const submit = (values: WebhookEndpointFormValues) =>
    run(async () => {
      await createWebhookEndpoint.mutateAsync(createEndpointRequest(values));
      return "Webhook endpoint created successfully";
    });

  return (
    <FormDialog
      open={isOpen}
      onOpenChange={handleOpenChange}
      title="Create New Webhook Endpoint"
      description="Create a new webhook endpoint to receive events from Keygen."
      formId={WEBHOOK_ENDPOINT_FORM_ID}
      submitLabel="Create Webhook Endpoint"
      pendingLabel="Creating..."
      isPending={busy}
      error={error}
      className="max-w-2xl"
    >
      <WebhookEndpointForm onSubmit={submit} />
    </FormDialog>
  );
}

export function EditWebhookEndpointDialog({ isOpen, onOpenChange, endpoint }: EndpointDialogProps) {
  const { updateWebhookEndpoint } = useWebhookEndpointMutations();
  const { busy, error, run, refuse, onOpenChange: handleOpenChange } = useDialogAction({
    open: isOpen,
    onOpenChange,
    recordId: endpoint?.id,
    fallback: "Failed to update webhook endpoint",
    consoleText: "Failed to update webhook endpoint:",
  });

  const submit = async (values: WebhookEndpointFormValues) => {
    if (!endpoint) return;
    const updates = updateEndpointRequest(values, editFormValues(endpoint));
    if (isEmptyUpdate(updates)) return refuse(NOTHING_TO_UPDATE);
    await run(async () => {
      await updateWebhookEndpoint.mutateAsync({ id: endpoint.id, updates });
      return "Webhook endpoint updated successfully";
    });
  };

  return (
    <FormDialog
      open={isOpen}
      onOpenChange={handleOpenChange}
      title="Edit Webhook Endpoint"
      description="Update the webhook endpoint configuration."
      formId={WEBHOOK_ENDPOINT_FORM_ID}
      submitLabel="Update Webhook Endpoint"
      pendingLabel="Updating..."
      isPending={busy}
      error={error}
      className="max-w-2xl"
    >
      <WebhookEndpointForm onSubmit={submit} defaultValues={editFormValues(endpoint)} requireSubscriptions />
    </FormDialog>
  );
}

export function DeleteWebhookEndpointDialog({ isOpen, onOpenChange, endpoint }: EndpointDialogProps) {
  const { deleteWebhookEndpoint } = useWebhookEndpointMutations();
  const action = useDialogAction({
    open: isOpen,
    onOpenChange,
    recordId: endpoint?.id,
    fallback: "Failed to delete webhook endpoint",
    failureText: (failure) => pageMessage(failure, "Failed to delete webhook endpoint"),
    failureShows: "toast",
  });
  if (!endpoint) return null;

  const confirm = () =>
    action.run(async () => {
      await deleteWebhookEndpoint.mutateAsync(endpoint.id);
      return "Webhook endpoint deleted successfully";
    });

  return (
    <TypedConfirmDialog
      open={isOpen}
      onOpenChange={action.onOpenChange}
      title="Delete Webhook Endpoint"
      description="This action will permanently delete the webhook endpoint and cannot be undone."
      details={[
        { label: "Endpoint URL", value: endpoint.url, mono: true },
        { label: "Subscriptions", value: subscriptionCountText(endpoint.subscriptions.length) },
        { label: "Endpoint ID", value: endpoint.id, mono: true },
      ]}
      warning="This webhook endpoint will no longer receive events from Keygen. This action cannot be undone."
      name={confirmationName(endpointConfirmationHost(endpoint.url), endpoint.id)}
      placeholder="Enter URL hostname"
      confirmLabel="Yes, Delete Webhook Endpoint"
      pendingLabel="Deleting Webhook Endpoint..."
      isPending={action.busy}
      onConfirm={confirm}
    />
  );
}

function DateField({ label, value }: { label: string; value: string }) {
  return (
    <DetailField label={label}>
      <div className="text-sm">{localDateTime(value)}</div>
      <div className="text-muted-foreground text-xs">{formatRelativeTime(value)}</div>
    </DetailField>
  );
}

/** Web addresses go to the system browser through the shell's opener; nothing else is opened. */
function OpenUrlButton({ url }: { url: string }) {
  const href = isWebAddress(url) ? url : null;
  return (
    <Button
      variant="ghost"
      className="size-8 shrink-0 p-0"
      aria-label="Open URL"
      disabled={href === null}
      onClick={() => {
        if (href) openExternal(href).catch((failure: unknown) => consoleFailure("Failed to open URL:", failure));
      }}
    >
      <ExternalLinkIcon className="size-4" />
    </Button>
  );
}

export function WebhookEndpointDetailsDialog({ isOpen, onOpenChange, endpoint }: EndpointDialogProps) {
  if (!endpoint) return null;
  return (
    <DetailsDialog
      open={isOpen}
      onOpenChange={onOpenChange}
      title="Webhook Endpoint Details"
      description="View detailed information about this webhook endpoint."
      className="max-w-4xl"
    >
      <DetailField label="Endpoint URL">
        <div className="flex items-center gap-2">
          <code className="bg-muted flex-1 rounded px-2 py-1 font-mono text-sm break-all select-text">{endpoint.url}</code>
          {endpoint.url !== "" && (
            <CopyButton
              value={endpoint.url}
              label="Copy URL"
              successText="URL copied to clipboard"
              failureText="Failed to copy URL"
            />
          )}
          <OpenUrlButton url={endpoint.url} />
        </div>
      </DetailField>
      <CopyableField label="Endpoint ID" value={endpoint.id} />
      <DetailField label="Signature Algorithm">
        <Badge variant="secondary" className="font-medium">
          {signatureAlgorithmLabel(endpoint.signature_algorithm)}
        </Badge>
      </DetailField>
      <DetailField label="Event Subscriptions">
        {endpoint.subscriptions.length === 0 ? (
          <p className="text-muted-foreground text-sm">No event subscriptions configured</p>
        ) : (
          <div className="flex flex-wrap gap-2">
            {endpoint.subscriptions.map((value, index) => (
              <Badge key={`${index}-${value}`} variant="outline" className="text-xs">
                {subscriptionLabel(value)}
              </Badge>
            ))}
          </div>
        )}
      </DetailField>
      <div className="grid grid-cols-2 gap-4">
        <DateField label="Created" value={endpoint.created} />
        <DateField label="Last Updated" value={endpoint.updated} />
      </div>
    </DetailsDialog>
  );
}
