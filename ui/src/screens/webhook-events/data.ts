import { atom, useAtomValue } from "jotai";
import { useCallback } from "react";
import { toast } from "sonner";
import type { WebhookEventResponse } from "@/bindings";
import { activeAccountIdAtom } from "@/data/accounts";
import { recordMutationAtom } from "@/data/mutation";
import { endlessListAtom, noFiltersAtom, pagingInput, useEndlessList } from "@/data/records";
import type { QueryKeyName } from "@/data/rpcClient";
import { createEntityDialogAtoms } from "@/lib/entityDialogAtoms";
import { consoleFailure, useDialogs } from "@/screens/kit";

const LIST = "webhook_events.list_webhook_events";

/**
 * The active account's webhook events, page by page as the table scrolls: the service gives
 * only its latest few when asked without paging.
 */
export const webhookEventsQueryAtom = endlessListAtom({
  procedure: LIST,
  filtersAtom: noFiltersAtom,
  pageInput: pagingInput,
});

export function useWebhookEvents() {
  const { rows, ...list } = useEndlessList(webhookEventsQueryAtom);
  const accountId = useAtomValue(activeAccountIdAtom);
  return { webhookEvents: rows, ...list, accountId };
}

// A retried event changes its status at the service and a deleted one is gone: the list is
// fetched again so the screen never shows the old state.
const reloadsList: { lists: QueryKeyName[] } = { lists: [LIST] };

export const retryWebhookEventMutationAtom = recordMutationAtom({
  procedure: "webhook_events.retry_webhook_event",
  event: "Webhook Event Retried",
  failureText: "Webhook event retry failed:",
  ...reloadsList,
});

export const deleteWebhookEventMutationAtom = recordMutationAtom({
  procedure: "webhook_events.delete_webhook_event",
  event: "Webhook Event Deleted",
  failureText: "Webhook event deletion failed:",
  ...reloadsList,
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
