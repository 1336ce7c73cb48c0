import { z } from "zod";

/** Any absolute address a standard URL parser accepts, whatever its scheme. */
function isAbsoluteUrl(text: string): boolean {
  try {
    new URL(text);
    return true;
  } catch {
    return false;
  }
}

export const webhookEndpointSchema = z.object({
  url: z.string().refine(isAbsoluteUrl, { message: "Please enter a valid URL" }),
  subscriptions: z.array(z.string()).optional(),
  signature_algorithm: z.string().optional(),
  environment_id: z.string().optional(),
});

export const SUBSCRIPTIONS_REQUIRED = "Select at least one event";

/** The edit's schema: an endpoint keeps at least one subscription. */
export const editWebhookEndpointSchema = webhookEndpointSchema.extend({
  subscriptions: z.array(z.string()).min(1, { message: SUBSCRIPTIONS_REQUIRED }),
});

export type WebhookEndpointFormValues = z.infer<typeof webhookEndpointSchema>;

export const startValues: WebhookEndpointFormValues = {
  url: "",
  subscriptions: [],
  signature_algorithm: "ed25519",
};

/**
 * The form's values: start values with every member that `defaultValues` names replacing
 * its own, also when given as undefined (an unset algorithm shows the placeholder).
 */
export function formStartValues(defaultValues?: Partial<WebhookEndpointFormValues>): WebhookEndpointFormValues {
  return { ...startValues, ...defaultValues };
}

/**
 * Ticking appends at the end, so the list keeps the order in which the boxes were ticked;
 * unticking removes the value wherever it stands. "*" is a box like any other.
 */
export function toggleSubscription(list: readonly string[], value: string, checked: boolean): string[] {
  const without = list.filter((entry) => entry !== value);
  return checked ? [...without, value] : without;
}
