import type {
  CreateWebhookEndpointRequestDto,
  UpdateWebhookEndpointRequestDto,
  WebhookEndpointResponse,
} from "@/bindings";
import { updateRequest } from "@/screens/kit/changes";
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

/**
 * The subscriptions an edit leaves: the stored list, in its order and as written (event types
 * the form has no box for included), without those the user unticked, then those ticked anew
 * in the order ticked. A box unticked and ticked again is no change.
 */
export function editedSubscriptions(ticked: readonly string[] | undefined, stored: readonly string[] | undefined): string[] {
  const now = ticked ?? [];
  const before = stored ?? [];
  return [...before.filter((value) => now.includes(value)), ...now.filter((value) => !before.includes(value))];
}

/** The members an edit can change, as the request carries them. */
function editedMembers(values: WebhookEndpointFormValues, stored: WebhookEndpointFormValues) {
  return {
    url: values.url,
    subscriptions: subscriptionsOrNull(editedSubscriptions(values.subscriptions, stored.subscriptions)),
    signature_algorithm: values.signature_algorithm || null,
  };
}

/**
 * The edit dialog's request: only the members the user changed, compared with the values the
 * form opened with (`editFormValues` of the endpoint). None of them can be cleared at the
 * service: the form refuses an emptied subscription list, and an unset algorithm is no change.
 */
export function updateEndpointRequest(
  values: WebhookEndpointFormValues,
  initial: WebhookEndpointFormValues,
): UpdateWebhookEndpointRequestDto {
  return updateRequest(editedMembers(values, initial), editedMembers(initial, initial), {
    unclearable: ["url", "subscriptions", "signature_algorithm"],
  });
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
