import { useAtomValue } from "jotai";
import type { UpdateWebhookEndpointRequestDto, WebhookEndpointResponse } from "@/bindings";
import { activeAccountIdAtom } from "@/data/accounts";
import { endlessList, noFiltersAtom, useEndlessList } from "@/data/lists";
import { idAndUpdates, recordMutationAtom } from "@/data/mutation";

/**
 * The active account's endpoints, page by page as the table scrolls: the service gives only
 * its first few when asked without paging.
 */
export const webhookEndpointList = endlessList<WebhookEndpointResponse>("webhook_endpoint", noFiltersAtom);

export function useWebhookEndpoints() {
  const { rows, ...list } = useEndlessList(webhookEndpointList);
  const accountId = useAtomValue(activeAccountIdAtom);
  return { webhookEndpoints: rows, ...list, accountId };
}

export const createWebhookEndpointMutationAtom = recordMutationAtom({
  procedure: "webhook_endpoint.create_webhook_endpoint",
  event: "Webhook Endpoint Created",
  failureText: "Webhook endpoint creation failed:",
  changes: { kind: "webhook_endpoint", effect: "create" },
});

export const updateWebhookEndpointMutationAtom = recordMutationAtom({
  procedure: "webhook_endpoint.update_webhook_endpoint",
  event: "Webhook Endpoint Updated",
  failureText: "Webhook endpoint update failed:",
  // The edit dialog names the endpoint and its changes; the procedure takes them as a pair.
  input: idAndUpdates<UpdateWebhookEndpointRequestDto>,
  changes: { kind: "webhook_endpoint", effect: "put" },
});

export const deleteWebhookEndpointMutationAtom = recordMutationAtom({
  procedure: "webhook_endpoint.delete_webhook_endpoint",
  event: "Webhook Endpoint Deleted",
  failureText: "Webhook endpoint deletion failed:",
  changes: { kind: "webhook_endpoint", effect: "remove" },
});

export function useWebhookEndpointMutations() {
  return {
    createWebhookEndpoint: useAtomValue(createWebhookEndpointMutationAtom),
    updateWebhookEndpoint: useAtomValue(updateWebhookEndpointMutationAtom),
    deleteWebhookEndpoint: useAtomValue(deleteWebhookEndpointMutationAtom),
  };
}
