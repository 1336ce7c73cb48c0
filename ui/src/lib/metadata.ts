// Metadata as the forms edit it: a JSON object written out as text. Numbers keep their digits
// from the text to the request (see exactJson): what the form shows is what is sent.
import type { JsonValue } from "@/bindings";
import { isExactNumber, readJson, writeJson } from "./exactJson";

export type Metadata = { [key: string]: JsonValue };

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

/** The text a form shows for a metadata object: two-space indents, every number as the service wrote it. */
export function metadataText(metadata: Metadata): string {
  return writeJson(metadata, 2);
}
