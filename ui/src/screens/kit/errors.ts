// How a screen turns a failure into the text it shows. Two rules are in use:
// some screens show whatever message a failure carries (a native refusal
// included, whose message names the failed step and the service's detail),
// others only trust messages raised inside the page and show their own fixed
// text for every native refusal.
import { failureText } from "@/data/failures";
import { forConsole } from "@/data/rpcError";

export const UNEXPECTED_ERROR = "An unexpected error occurred";

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

/**
 * The message a failure carries, native refusals included: an Error's message,
 * else `response.data.message`, else a non-empty `message`; the fallback otherwise.
 */
export function carriedMessage(failure: unknown, fallback: string): string {
  if (failure instanceof Error) return nonEmptyText(failure.message) ?? fallback;
  if (failure && typeof failure === "object") {
    const response = (failure as { response?: { data?: { message?: unknown } } }).response;
    return nonEmptyText(response?.data?.message) ?? nonEmptyText((failure as { message?: unknown }).message) ?? fallback;
  }
  return fallback;
}

/** The message of a failure raised inside the page; the fixed text for a native refusal. */
export function pageMessage(failure: unknown, fallback: string): string {
  return failureText(failure, fallback);
}

/** The text of a list's error view: the failure's message, or a general one. */
export function errorViewText(failure: unknown): string {
  return carriedMessage(failure, UNEXPECTED_ERROR);
}

/**
 * Writes a failure to the console after the screen's text: a native refusal by its code and
 * message (its class name alone would read as the build's shortened name), anything else as it is.
 */
export function consoleFailure(text: string, failure: unknown): void {
  console.error(text, forConsole(failure));
}
