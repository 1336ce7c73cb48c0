// JSON read and written with every number as it was written. The service keeps integers beyond
// 2^53 and decimals of any length exactly; a JavaScript number does not. A number that a
// JavaScript number cannot give back as written is kept as an `ExactNumber`, which
// JSON.stringify writes out with its own digits again (through JSON.rawJSON), so that a
// metadata object read from an answer goes back to the native side unchanged.
//
// Both engines the page runs in (WebKitGTK's JavaScriptCore and chromium) hand a reviver each
// number's source text and have JSON.rawJSON; without them the page reads numbers as
// JavaScript numbers, as JSON.parse does.

interface RawJson {
  readonly rawJSON: string;
}

type Reviver = (this: unknown, key: string, value: unknown, context?: { source?: string }) => unknown;

interface JsonWithSource {
  parse(text: string, reviver?: Reviver): unknown;
  rawJSON?: (text: string) => RawJson;
}

const json = JSON as unknown as JsonWithSource;

function sourceTextAccess(): boolean {
  if (typeof json.rawJSON !== "function") return false;
  let seen = false;
  try {
    json.parse("[10]", (_key, value, context) => {
      if (context?.source === "10") seen = true;
      return value;
    });
    return seen && JSON.stringify([json.rawJSON("1.0")]) === "[1.0]";
  } catch {
    return false;
  }
}

/** Whether this engine lets the page keep numbers as written. */
export const exactNumbersSupported = sourceTextAccess();

/** A JSON number that a JavaScript number cannot give back as written. */
export class ExactNumber {
  constructor(readonly text: string) {}

  /** The digits as written, for JSON.stringify. */
  toJSON(): unknown {
    return json.rawJSON ? json.rawJSON(this.text) : Number(this.text);
  }

  toString(): string {
    return this.text;
  }

  /** The nearest JavaScript number, for arithmetic and comparisons. */
  valueOf(): number {
    return Number(this.text);
  }
}

export function isExactNumber(value: unknown): value is ExactNumber {
  return value instanceof ExactNumber;
}

/**
 * Whether a JSON text may hold a number that JSON.parse would not keep as written: one with a
 * fraction or an exponent, an integer of 16 digits or more (2^53 has 16), or minus zero. Only
 * positions where a value starts are looked at (after a member name, "[" or ","); such a
 * pattern inside a string only sends the text the slow way, never the other way round.
 */
const MAYBE_INEXACT = /(?:^\s*|"\s*:\s*|[[,]\s*)(?:-?\d+[.eE]|-?\d{16}|-0(?![\d.eE]))/;

function keepAsWritten(_key: string, value: unknown, context?: { source?: string }): unknown {
  if (typeof value !== "number") return value;
  const source = context?.source;
  return source === undefined || source === String(value) ? value : new ExactNumber(source);
}

/**
 * Reads a JSON text as JSON.parse does, except that a number a JavaScript number cannot give
 * back as written becomes an `ExactNumber`. Throws as JSON.parse does.
 */
export function readJson(text: string): unknown {
  if (!exactNumbersSupported || !MAYBE_INEXACT.test(text)) return JSON.parse(text);
  return json.parse(text, keepAsWritten);
}

/** JSON text of a value, `ExactNumber`s with their digits; `indent` as JSON.stringify's. */
export function writeJson(value: unknown, indent?: number): string {
  return JSON.stringify(value, null, indent);
}

