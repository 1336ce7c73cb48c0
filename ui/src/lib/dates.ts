// Turns the RFC 3339 texts of the native side into what the screens show.
// Every helper accepts any value and never throws.
import { format, formatDistanceToNow, isValid, parseISO } from "date-fns";

export const DEFAULT_DATE_PATTERN = "MMM d, yyyy";
export const INVALID_DATE = "Invalid date";

/** An ISO 8601 text as a date; a text without a zone is local time. */
export function parseIsoDate(value: unknown): Date | undefined {
  if (typeof value !== "string") return undefined;
  const date = parseISO(value);
  return isValid(date) ? date : undefined;
}

export function formatDate(value: unknown, pattern: string = DEFAULT_DATE_PATTERN): string {
  const date = parseIsoDate(value);
  return date ? format(date, pattern) : INVALID_DATE;
}

/** "3 days ago", "in about 2 hours". */
export function formatRelativeTime(value: unknown): string {
  const date = parseIsoDate(value);
  return date ? formatDistanceToNow(date, { addSuffix: true }) : INVALID_DATE;
}

export function isDateBefore(value: unknown, reference: Date = new Date()): boolean {
  const date = parseIsoDate(value);
  return date ? date.getTime() < reference.getTime() : false;
}

export function isPastDate(value: unknown): boolean {
  return isDateBefore(value);
}

export function formatExpiry(value: unknown): string {
  if (value === undefined || value === null || value === "") return "Never";
  if (isPastDate(value)) return "Expired";
  return formatDate(value);
}

/** The date part alone, in the web view's own locale format; nothing for a text that is no date. */
export function formatLocalDate(value: unknown): string {
  const date = parseIsoDate(value);
  return date ? date.toLocaleDateString() : "";
}
