import { useAtomValue } from "jotai";
import { atomWithQuery } from "jotai-tanstack-query";
import { useMemo } from "react";
import type { UpdateWebhookEndpointRequestDto } from "@/bindings";
import { activeAccountIdAtom } from "@/data/accounts";
import { recordMutationAtom } from "@/data/mutation";
import { queryKey } from "@/data/queryKeys";
import { rpcClient, type QueryKeyName } from "@/data/rpcClient";

const LIST = "webhook_endpoint.list_webhook_endpoints";

/**
 * The active account's endpoints, fetched whole: the list procedure is called without paging,
 * and its answer is the account's list.
 */
export const webhookEndpointsQueryAtom = atomWithQuery((get) => {
  const account = get(activeAccountIdAtom);
  return {
    queryKey: queryKey(LIST, { account }),
    queryFn: () => (account === null ? Promise.resolve([]) : rpcClient.query(LIST, null)),
    enabled: account !== null,
  };
});

export function useWebhookEndpoints() {
  const query = useAtomValue(webhookEndpointsQueryAtom);
  const accountId = useAtomValue(activeAccountIdAtom);
  const webhookEndpoints = query.data ?? [];
  return {
    webhookEndpoints,
    isLoading: query.isPending,
    isInitialLoading: query.isPending && query.isFetching,
    isFetching: query.isFetching,
    error: query.error,
    count: webhookEndpoints.length,
    accountId,
    refetch: query.refetch,
  };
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
  ...reloadsList,
});

export const deleteWebhookEndpointMutationAtom = recordMutationAtom({
  procedure: "webhook_endpoint.delete_webhook_endpoint",
  event: "Webhook Endpoint Deleted",
  failureText: "Webhook endpoint deletion failed:",
  ...reloadsList,
});

export interface EndpointUpdate {
  id: string;
  updates: UpdateWebhookEndpointRequestDto;
}

export function useWebhookEndpointMutations() {
  const createWebhookEndpoint = useAtomValue(createWebhookEndpointMutationAtom);
  const update = useAtomValue(updateWebhookEndpointMutationAtom);
  const deleteWebhookEndpoint = useAtomValue(deleteWebhookEndpointMutationAtom);
  // The edit dialog names the endpoint and its changes; the procedure takes them as a pair.
  const updateWebhookEndpoint = useMemo(
    () => ({ ...update, mutateAsync: ({ id, updates }: EndpointUpdate) => update.mutateAsync([id, updates]) }),
    [update],
  );
  return { createWebhookEndpoint, updateWebhookEndpoint, deleteWebhookEndpoint };
}
