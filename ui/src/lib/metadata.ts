// Metadata as the forms edit it: a JSON object written out as text. Numbers keep their digits
// from the text to the request (see exactJson): what the form shows is what is sent.
import type { JsonValue } from "@/bindings";
import { isExactNumber, readJson, writeJson } from "./exactJson";

export type Metadata = { [key: string]: JsonValue };

/**
 * The one refusal of a metadata text, whatever is wrong with it: the service keeps metadata as
 * an object, so a text that is no JSON and a JSON value that is no object are refused alike.
 */
export const METADATA_NOT_OBJECT = "Metadata must be a JSON object";

export function isBlankText(text: string | null | undefined): boolean {
  return !text || text.trim() === "";
}

export function isJsonObject(value: unknown): value is Metadata {
  return typeof value === "object" && value !== null && !Array.isArray(value) && !isExactNumber(value);
}

/** The JSON value a text holds; null for a blank text or one that does not parse. */
export function parseMetadataText(text: string | null | undefined): JsonValue | null {
  if (isBlankText(text)) return null;
  try {
    return readJson(text as string) as JsonValue;
  } catch {
    return null;
  }
}

/** True for a blank text (no metadata) or one holding a JSON object. */
export function isMetadataText(text: string | null | undefined): boolean {
  return isBlankText(text) || isJsonObject(parseMetadataText(text));
}

/** The object a metadata text holds; null for a blank text (and for anything the form refuses). */
export function metadataFromText(text: string | null | undefined): Metadata | null {
  const value = parseMetadataText(text);
  return isJsonObject(value) ? value : null;
}

/**
 * The text a form starts with for stored metadata: two-space indents, every number as the
 * service wrote it; nothing for none or an object without members.
 */
export function metadataFormText(metadata: Metadata | null | undefined): string {
  if (!metadata || Object.keys(metadata).length === 0) return "";
  return writeJson(metadata, 2);
}
