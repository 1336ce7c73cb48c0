// What an edit dialog sends: only the members the user changed. Each kind builds the same
// request-shaped members from the form's current values and from the values it opened with, and
// hands both to `updateRequest`; a member whose two versions agree is left out, so the service
// keeps what it stores, including what the form cannot show (a limit of 0, one taken from
// elsewhere, metadata the page cannot hold exactly).
import { isBlankText, metadataFromText, type Metadata } from "@/lib/metadata";

/** What an edit dialog says, without sending anything, when the form holds what is stored. */
export const NOTHING_TO_UPDATE = "Nothing to update: no field was changed";

/** Equality of plain data: texts, numbers, flags, null, dates, lists and objects, member by member. */
export function sameValue(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (a instanceof Date || b instanceof Date) {
    return a instanceof Date && b instanceof Date && Object.is(a.getTime(), b.getTime());
  }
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
 * An optional text as a request carries it: as typed, or null (none) for an empty text or one of
 * only blanks, which no one means as a value.
 */
export function typedText(text: string | null | undefined): string | null {
  return isBlankText(text) ? null : (text as string);
}

/**
 * Whether two metadata texts hold the same metadata, judged on the text as written (reading it
 * could already round what the page cannot hold): both blank, or equal once trimmed.
 */
export function sameMetadataText(a: string | null | undefined, b: string | null | undefined): boolean {
  if (isBlankText(a) && isBlankText(b)) return true;
  return (a ?? "").trim() === (b ?? "").trim();
}

export interface UpdateOptions<R> {
  /** Members the service cannot clear: emptied, they are no change rather than a null. */
  unclearable?: readonly (keyof R)[];
  /** The metadata texts now and as the form opened; an emptied text clears the metadata (null). */
  metadata?: { next: string | null | undefined; start: string | null | undefined };
}

/**
 * The one way an edit becomes its update request, for every kind: the members that differ from
 * the form's opening values, none of them a null the service cannot take, and the metadata read
 * from its text when that text changed. An empty result means there is nothing to send.
 */
export function updateRequest<R extends object>(
  next: R,
  start: R,
  { unclearable = [], metadata }: UpdateOptions<R> = {},
): Partial<R> & { metadata?: Metadata | null } {
  const request: Partial<R> & { metadata?: Metadata | null } = changedMembers(next, start);
  for (const key of unclearable) {
    if (request[key] === null) delete request[key];
  }
  if (metadata && !sameMetadataText(metadata.next, metadata.start)) request.metadata = metadataFromText(metadata.next);
  return request;
}

/** True when an update holds no member at all: there is nothing to send. */
export function isEmptyUpdate(update: object): boolean {
  return Object.keys(update).length === 0;
}
