import { useAtomValue } from "jotai";
import type { UpdateWebhookEndpointRequestDto } from "@/bindings";
import { activeAccountIdAtom } from "@/data/accounts";
import { recordMutationAtom } from "@/data/mutation";
import { endlessListAtom, idAndUpdates, noFiltersAtom, pagingInput, useEndlessList } from "@/data/records";
import type { QueryKeyName } from "@/data/rpcClient";

const LIST = "webhook_endpoint.list_webhook_endpoints";

/**
 * The active account's endpoints, page by page as the table scrolls: the service gives only
 * its first few when asked without paging.
 */
export const webhookEndpointsQueryAtom = endlessListAtom({
  procedure: LIST,
  filtersAtom: noFiltersAtom,
  pageInput: pagingInput,
});

export function useWebhookEndpoints() {
  const { rows, ...list } = useEndlessList(webhookEndpointsQueryAtom);
  const accountId = useAtomValue(activeAccountIdAtom);
  return { webhookEndpoints: rows, ...list, accountId };
}

const reloadsList: { lists: QueryKeyName[] } = { lists: [LIST] };

export const createWebhookEndpointMutationAtom = recordMutationAtom({
  procedure: "webhook_endpoint.create_webhook_endpoint",
  event: "Webhook Endpoint Created",
  failureText: "Webhook endpoint creation failed:",
  ...reloadsList,
});

export const updateWebhookEndpointMutationAtom = recordMutationAtom({
  procedure: "webhook_endpoint.update_webhook_endpoint",
  event: "Webhook Endpoint Updated",
  failureText: "Webhook endpoint update failed:",
  // The edit dialog names the endpoint and its changes; the procedure takes them as a pair.
  input: idAndUpdates<UpdateWebhookEndpointRequestDto>,
  ...reloadsList,
});

export const deleteWebhookEndpointMutationAtom = recordMutationAtom({
  procedure: "webhook_endpoint.delete_webhook_endpoint",
  event: "Webhook Endpoint Deleted",
  failureText: "Webhook endpoint deletion failed:",
  ...reloadsList,
});

export function useWebhookEndpointMutations() {
  return {
    createWebhookEndpoint: useAtomValue(createWebhookEndpointMutationAtom),
    updateWebhookEndpoint: useAtomValue(updateWebhookEndpointMutationAtom),
    deleteWebhookEndpoint: useAtomValue(deleteWebhookEndpointMutationAtom),
  };
}
