import type {
  CreateWebhookEndpointRequestDto,
  UpdateWebhookEndpointRequestDto,
  WebhookEndpointResponse,
} from "@/bindings";
import type { WebhookEndpointFormValues } from "./schema";

// An empty list goes out as null: the service refuses an empty subscription list.
const subscriptionsOrNull = (list: string[] | undefined) => (list && list.length > 0 ? list : null);

export function createEndpointRequest(values: WebhookEndpointFormValues): CreateWebhookEndpointRequestDto {
  return {
    url: values.url,
    subscriptions: subscriptionsOrNull(values.subscriptions),
    signature_algorithm: values.signature_algorithm || null,
    environment_id: null,
  };
}

export function updateEndpointRequest(values: WebhookEndpointFormValues): UpdateWebhookEndpointRequestDto {
  return {
    url: values.url,
    subscriptions: subscriptionsOrNull(values.subscriptions),
    signature_algorithm: values.signature_algorithm || null,
  };
}

/**
 * The edit form's start values. Subscriptions the form has no box for stay in the list, and
 * an algorithm the select does not offer is kept, so both go back as they came.
 */
export function editFormValues(endpoint: WebhookEndpointResponse | null): WebhookEndpointFormValues {
  return {
    url: endpoint?.url ?? "",
    subscriptions: endpoint?.subscriptions ? [...endpoint.subscriptions] : [],
    signature_algorithm: endpoint?.signature_algorithm || undefined,
  };
}
