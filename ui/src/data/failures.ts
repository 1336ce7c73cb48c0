import { sentry } from "@/shell/host";
import { forConsole, isRpcError } from "./rpcError";

/** Writes a failed change to the console and hands it to the crash reporter. */
export function reportMutationFailure(text: string, failure: unknown): void {
  console.error(text, forConsole(failure));
  sentry()?.captureException(failure);
}

/**
 * The text a screen shows for a failure that it reads a message from: the
 * message of a failure raised inside the page, or the message in the
 * failure's data member, else the screen's fixed text. A native refusal
 * (RpcError) has neither and so shows the fixed text.
 */
export function failureText(failure: unknown, fallback: string): string {
  if (isRpcError(failure)) return fallback;
  if (failure instanceof Error && failure.message) return failure.message;
  if (failure && typeof failure === "object" && "data" in failure) {
    const data = (failure as { data?: unknown }).data;
    if (data && typeof data === "object" && "message" in data) {
      const message = (data as { message?: unknown }).message;
      if (typeof message === "string" && message) return message;
    }
  }
  return fallback;
}
