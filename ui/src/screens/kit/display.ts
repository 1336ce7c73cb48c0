// Display rules every record screen shares.
import type { BadgeProps } from "@/kit/badge";

/** The look of a status badge. */
export type BadgeVariant = NonNullable<BadgeProps["variant"]>;

/** A text cut to `length` characters with "..." when it is longer. */
export function truncate(text: string, length: number): string {
  return text.length > length ? `${text.slice(0, length)}...` : text;
}
