// Metadata as the forms edit it: a JSON object written out as text.
import type { JsonValue } from "@/bindings";

export type Metadata = { [key: string]: JsonValue };

export function isBlankText(text: string | null | undefined): boolean {
  return !text || text.trim() === "";
}

export function isJsonObject(value: unknown): value is Metadata {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The JSON value a text holds; null for a blank text or one that does not parse. */
export function parseMetadataText(text: string | null | undefined): JsonValue | null {
  if (isBlankText(text)) return null;
  try {
    return JSON.parse(text as string) as JsonValue;
  } catch {
    return null;
  }
}

/**
 * True for a blank text or one holding a JSON object: the native records keep
 * metadata as an object and refuse any other value as unreadable input.
 */
export function isMetadataText(text: string | null | undefined): boolean {
  return isBlankText(text) || isJsonObject(parseMetadataText(text));
}

/** The object a metadata text holds; null for anything else. */
export function metadataFromText(text: string | null | undefined): Metadata | null {
  const value = parseMetadataText(text);
  return isJsonObject(value) ? value : null;
}
