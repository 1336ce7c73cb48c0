// What an edit dialog sends: only the members the user changed. Each kind builds the same
// request-shaped members from the form's current values and from the values it opened with;
// a member whose two versions agree is left out, so the service keeps what it stores, including
// what the form cannot show (a limit of 0, one taken from elsewhere, metadata the page cannot
// hold exactly).
import { isBlankText } from "@/lib/metadata";

/** Equality of plain data: texts, numbers, flags, null, lists and objects, member by member. */
export function sameValue(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (a === null || b === null || typeof a !== "object" || typeof b !== "object") return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const aKeys = Object.keys(a);
  const bKeys = Object.keys(b);
  if (aKeys.length !== bKeys.length) return false;
  return aKeys.every(
    (key) => Object.hasOwn(b, key) && sameValue((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key]),
  );
}

/** The members of `next` that differ from the same member of `start`. */
export function changedMembers<R extends object>(next: R, start: R): Partial<R> {
  const changed: Partial<R> = {};
  for (const key of Object.keys(next) as (keyof R)[]) {
    if (!sameValue(next[key], start[key])) changed[key] = next[key];
  }
  return changed;
}

/**
 * Whether two metadata texts hold the same metadata, judged on the text as written (reading it
 * could already round what the page cannot hold): both blank, or equal once trimmed.
 */
export function sameMetadataText(a: string | null | undefined, b: string | null | undefined): boolean {
  if (isBlankText(a) && isBlankText(b)) return true;
  return (a ?? "").trim() === (b ?? "").trim();
}

/** True when an update holds no member at all: there is nothing to send. */
export function isEmptyUpdate(update: object): boolean {
  return Object.keys(update).length === 0;
}
