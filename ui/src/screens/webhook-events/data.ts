import { atom, useAtomValue } from "jotai";
import { useCallback } from "react";
import { toast } from "sonner";
import type { WebhookEventResponse } from "@/bindings";
import { activeAccountIdAtom } from "@/data/accounts";
import { endlessList, noFiltersAtom, useEndlessList } from "@/data/lists";
import { recordMutationAtom } from "@/data/mutation";
import { createEntityDialogAtoms } from "@/lib/entityDialogAtoms";
import { consoleFailure, useDialogs } from "@/screens/kit";

/**
 * The active account's webhook events, page by page as the table scrolls: the service gives
 * only its latest few when asked without paging.
 */
export const webhookEventList = endlessList<WebhookEventResponse>("webhook_event", noFiltersAtom);

export function useWebhookEvents() {
  const { rows, ...list } = useEndlessList(webhookEventList);
  const accountId = useAtomValue(activeAccountIdAtom);
  return { webhookEvents: rows, ...list, accountId };
}

// A retry answers with the delivery it started (at the top of the list, or in place of the event
// when the service answers with the same one); a deleted event leaves the list.
export const retryWebhookEventMutationAtom = recordMutationAtom({
  procedure: "webhook_events.retry_webhook_event",
  event: "Webhook Event Retried",
  failureText: "Webhook event retry failed:",
  changes: { kind: "webhook_event", effect: "create" },
});

export const deleteWebhookEventMutationAtom = recordMutationAtom({
  procedure: "webhook_events.delete_webhook_event",
  event: "Webhook Event Deleted",
  failureText: "Webhook event deletion failed:",
  changes: { kind: "webhook_event", effect: "remove" },
});

/** While any retry runs, every row's Retry is held; the open row menu reads this live. */
export const retryRunningAtom = atom((get) => {
  const running = get(retryWebhookEventMutationAtom).isPending;
  return () => running;
});

/** Retry and delete with their toasts; neither ever fails towards its caller. */
export function useWebhookEventActions() {
  const retry = useAtomValue(retryWebhookEventMutationAtom);
  const remove = useAtomValue(deleteWebhookEventMutationAtom);
  const retryAsync = retry.mutateAsync;
  const removeAsync = remove.mutateAsync;

  const retryWebhookEvent = useCallback(
    async (id: string) => {
      try {
        await retryAsync(id);
        toast.success("Webhook event retry initiated successfully");
      } catch (failure) {
        consoleFailure("Failed to retry webhook event:", failure);
        toast.error("Failed to retry webhook event");
      }
    },
    [retryAsync],
  );

  const deleteWebhookEvent = useCallback(
    async (id: string) => {
      try {
        await removeAsync(id);
        toast.success("Webhook event deleted successfully");
      } catch (failure) {
        consoleFailure("Failed to delete webhook event:", failure);
        toast.error("Failed to delete webhook event");
      }
    },
    [removeAsync],
  );

  return { retryWebhookEvent, deleteWebhookEvent, isRetrying: retry.isPending, isDeleting: remove.isPending };
}

export const webhookEventDialogAtoms = createEntityDialogAtoms<WebhookEventResponse>("webhook-events");

export function useWebhookEventDialogs() {
  const { dialogState, selected, openView, openDelete, closeAll } = useDialogs(webhookEventDialogAtoms);
  return {
    dialogState,
    selectedWebhookEvent: selected,
    handlers: { handleViewWebhookEvent: openView, handleDeleteWebhookEvent: openDelete },
    closeAllDialogs: closeAll,
  };
}
