// Display rules of the webhook endpoints screen: option tables and their labels, the
// subscription badges, cut URLs and the host the user types to confirm a deletion.
import { localDate, localDateTime } from "@/lib/dates";
import { truncate } from "@/screens/kit/display";
import type { SelectOption } from "@/screens/kit/OptionSelect";


/** The 25 event types an endpoint can subscribe to, in the order the form lists them. */
export const webhookEventTypeOptions: readonly SelectOption[] = [
  { value: "*", label: "All Events" },
  { value: "account.billing.updated", label: "Account Billing Updated" },
  { value: "account.plan.updated", label: "Account Plan Updated" },
  { value: "account.updated", label: "Account Updated" },
  { value: "license.created", label: "License Created" },
  { value: "license.updated", label: "License Updated" },
  { value: "license.deleted", label: "License Deleted" },
  { value: "license.expired", label: "License Expired" },
  { value: "license.suspended", label: "License Suspended" },
  { value: "license.renewed", label: "License Renewed" },
  { value: "license.reinstated", label: "License Reinstated" },
  { value: "license.revoked", label: "License Revoked" },
  { value: "license.validation.succeeded", label: "License Validation Succeeded" },
  { value: "license.validation.failed", label: "License Validation Failed" },
  { value: "machine.created", label: "Machine Created" },
  { value: "machine.updated", label: "Machine Updated" },
  { value: "machine.deleted", label: "Machine Deleted" },
  { value: "machine.heartbeat.ping", label: "Machine Heartbeat Ping" },
  { value: "machine.heartbeat.reset", label: "Machine Heartbeat Reset" },
  { value: "machine.heartbeat.dead", label: "Machine Heartbeat Dead" },
  { value: "user.created", label: "User Created" },
  { value: "user.updated", label: "User Updated" },
  { value: "user.deleted", label: "User Deleted" },
  { value: "user.banned", label: "User Banned" },
  { value: "user.unbanned", label: "User Unbanned" },
];

export const signatureAlgorithmOptions: readonly SelectOption[] = [
  { value: "ed25519", label: "ED25519" },
  { value: "rsa-pss-sha256", label: "RSA-PSS-SHA256" },
  { value: "rsa-sha256", label: "RSA-SHA256" },
];

/** The label of a request text; any other text (such as the service's display name) unchanged. */
export function signatureAlgorithmLabel(value: string): string {
  return signatureAlgorithmOptions.find((o) => o.value === value)?.label ?? value;
}

/** The wildcard subscription reads as words; every other event type as the service names it. */
export function subscriptionLabel(value: string): string {
  return value === "*" ? "All Events" : value;
}

const SHOWN_SUBSCRIPTIONS = 2;

/** The badges of the table's subscriptions cell: the first two, and how many more there are. */
export function subscriptionBadges(subscriptions: readonly string[]): { shown: string[]; more: number } {
  return {
    shown: subscriptions.slice(0, SHOWN_SUBSCRIPTIONS).map(subscriptionLabel),
    more: Math.max(0, subscriptions.length - SHOWN_SUBSCRIPTIONS),
  };
}

export function moreBadgeText(more: number): string {
  return `+${more} more`;
}

export { localDate, localDateTime, truncate };

export const URL_CELL_LENGTH = 50;
const UNPARSED_HOST_LENGTH = 30;

/**
 * What the user must type to delete an endpoint: the URL's host name in lower case. An
 * address without a host (a mail-to address, or text that is no URL at all) falls back to
 * the text itself, cut to 30 characters, so the confirmation is never an empty text that an
 * untouched field would already match.
 */
export function endpointConfirmationHost(url: string): string {
  try {
    const host = new URL(url).hostname;
    if (host !== "") return host;
  } catch {
    // Not a URL: the text itself below.
  }
  return truncate(url, UNPARSED_HOST_LENGTH);
}

export function subscriptionCountText(count: number): string {
  return `${count} event${count === 1 ? "" : "s"}`;
}

