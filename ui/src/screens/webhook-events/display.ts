// Display rules of the webhook events screen: delivery status, the retry rule, response codes
// and how a payload or a response body is shown. Texts from the service are only ever shown
// as text or as a JSON tree, never interpreted as markup.
import type { JsonValue } from "@/bindings";
import { readJson } from "@/lib/exactJson";
import { truncate, type BadgeVariant } from "@/screens/kit/display";

export type { BadgeVariant };

const statuses: Record<string, { label: string; variant: BadgeVariant }> = {
  delivered: { label: "Delivered", variant: "default" },
  delivering: { label: "Delivering", variant: "secondary" },
  failing: { label: "Failing", variant: "destructive" },
  failed: { label: "Failed", variant: "destructive" },
};

export function deliveryStatusLabel(status: string): string {
  return Object.hasOwn(statuses, status) ? statuses[status].label : status;
}

export function deliveryStatusVariant(status: string): BadgeVariant {
  return Object.hasOwn(statuses, status) ? statuses[status].variant : "secondary";
}

/** Only a delivery that failed or is failing can be sent again; the status must match exactly. */
export function canRetry(status: string): boolean {
  return status === "failed" || status === "failing";
}

export const ENDPOINT_CELL_LENGTH = 40;

/** The endpoint cell: cut to 40 characters with "...", or a dash when empty. */
export function endpointCellText(endpoint: string): string {
  if (endpoint === "") return "—";
  return truncate(endpoint, ENDPOINT_CELL_LENGTH);
}

/** The response code badge, or null for no answer yet (none or 0), shown as a dash. */
export function responseCodeBadge(code: number | null | undefined): { text: string; variant: BadgeVariant } | null {
  if (code === null || code === undefined || code === 0) return null;
  return { text: String(code), variant: code >= 200 && code <= 299 ? "default" : "destructive" };
}

export type ContentView =
  | { kind: "empty" }
  | { kind: "tree"; value: JsonValue }
  | { kind: "text"; text: string };

function parseJson(text: string): { ok: true; value: JsonValue } | { ok: false } {
  try {
    // The payload is the service's text: its numbers are shown as written.
    return { ok: true, value: readJson(text) as JsonValue };
  } catch {
    return { ok: false };
  }
}

/** A text shown as the tree of its parse when it is JSON, else as the text itself. */
function textView(text: string): ContentView {
  const parsed = parseJson(text);
  return parsed.ok ? { kind: "tree", value: parsed.value } : { kind: "text", text };
}

/** How the details dialog shows an event's payload. */
export function payloadView(payload: JsonValue | undefined): ContentView {
  if (payload === null || payload === undefined || payload === false || payload === 0 || payload === "") {
    return { kind: "empty" };
  }
  if (typeof payload === "string") return textView(payload);
  if (typeof payload === "object") return { kind: "tree", value: payload };
  return { kind: "text", text: String(payload) };
}

/** How the details dialog shows the endpoint's last answer; null hides the section. */
export function responseBodyView(body: string | null | undefined): ContentView | null {
  if (typeof body !== "string" || body === "") return null;
  return textView(body);
}
