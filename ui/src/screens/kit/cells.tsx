// Cells and small display parts that several record screens show alike.
import { formatDate, formatRelativeTime, parseIsoDate } from "@/lib/dates";
import { cn } from "@/kit/cn";

/** A date-time text as the local date and time; the text itself when it is no date. */
export function formatDateTime(value: string | null | undefined): string {
  const date = parseIsoDate(value);
  return date ? date.toLocaleString() : (value ?? "");
}

/** A muted em dash standing for a missing value. */
export function Dash({ className }: { className?: string }) {
  return <span className={cn("text-muted-foreground", className)}>—</span>;
}

/** Two lines: when the record last changed (relative) and the day it was made. */
export function ActivityCell({ created, updated }: { created: string; updated: string }) {
  return (
    <div className="flex min-w-0 flex-col">
      <CellText text={formatRelativeTime(updated)} title={`Updated: ${formatDateTime(updated)}`} />
      <CellText
        text={formatDate(created, "MMM d, yyyy")}
        title={`Created: ${formatDateTime(created)}`}
        className="text-muted-foreground text-xs"
      />
    </div>
  );
}

/** True for the addresses the page lets the system browser open. */
export function isWebAddress(value: string | null | undefined): value is string {
  if (!value) return false;
  try {
    const { protocol } = new URL(value);
    return protocol === "http:" || protocol === "https:";
  } catch {
    return false;
  }
}

/**
 * An address from the service: a link that the shell hands to the system browser when it is
 * http or https, plain text otherwise (a javascript: or file: address must never become live).
 */
export function ExternalLink({ href, className }: { href: string; className?: string }) {
  if (!isWebAddress(href)) return <span className={cn("break-all", className)}>{href}</span>;
  return (
    <a
      href={href}
      target="_blank"
      rel="noopener noreferrer"
      className={cn("break-all text-blue-600 hover:underline", className)}
    >
      {href}
    </a>
  );
}

/**
 * A text cut to its cell with an ellipsis, the whole text on hover: a long name never pushes
 * the columns after it, nor the row menu, out of the table's reach. It takes the width of its
 * cell (a `max-w-*` in `className` narrows it). `title` is the whole text where `text` is
 * already a shortened form of it.
 */
export function CellText({ text, className, title }: { text: string; className?: string; title?: string }) {
  return (
    <span className={cn("block max-w-full min-w-0 truncate", className)} title={title ?? text}>
      {text}
    </span>
  );
}
