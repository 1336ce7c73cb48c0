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

const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;

/**
 * The date alone, in the web view's own locale format: the one way a date is shown without its
 * time. A date-only text ("2026-01-02") is that calendar day in every zone (read as an instant,
 * it would be the day before west of UTC); a time is shown as its day in `timeZone` (the web
 * view's own when not given). Nothing for no text; the text itself when it is no date.
 */
export function localDate(value: unknown, timeZone?: string): string {
  if (typeof value !== "string") return "";
  const dateOnly = DATE_ONLY.exec(value);
  if (dateOnly) {
    const [year, month, day] = dateOnly.slice(1).map(Number);
    const date = new Date(Date.UTC(year, month - 1, day));
    if (date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return value;
    date.setUTCFullYear(year);
    return date.toLocaleDateString(undefined, { timeZone: "UTC" });
  }
  const date = parseIsoDate(value);
  return date ? date.toLocaleDateString(undefined, timeZone ? { timeZone } : undefined) : value;
}

/** Any text the web platform reads as a date (as `new Date` does); null otherwise. */
function platformDate(value: string): Date | null {
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** A localized medium date with its time ("Jan 5, 2025, 3:07 PM"; with seconds for "medium"); the text itself when it is no date. */
export function localDateTime(value: string, timeStyle: "short" | "medium" = "short"): string {
  return platformDate(value)?.toLocaleString(undefined, { dateStyle: "medium", timeStyle }) ?? value;
}
