/**
 * The error answer of a native procedure. Deliberately not an Error: screens
 * tell a refusal of the native side apart from a failure raised in the page.
 */
export class RpcError {
  readonly name = "RpcError";

  constructor(
    readonly code: number,
    readonly message: string,
    /** How long the service asked to be left alone (Retry-After, or its rate limit's reset); null when it did not say. */
    readonly retryAfterSeconds: number | null = null,
  ) {}

  toString(): string {
    return `RpcError ${this.code}: ${this.message}`;
  }
}

export function isRpcError(value: unknown): value is RpcError {
  return value instanceof RpcError;
}

/**
 * The wait an error answer's inner data names: `{"retry_after_seconds": N}` with N a finite
 * number of seconds, not below zero. Anything else (null, another shape) names none.
 */
export function retryAfterOf(data: unknown): number | null {
  if (!data || typeof data !== "object") return null;
  const seconds = (data as { retry_after_seconds?: unknown }).retry_after_seconds;
  return typeof seconds === "number" && Number.isFinite(seconds) && seconds >= 0 ? seconds : null;
}

/**
 * A failure as the console should print it. A console shows an RpcError by its
 * class name, which the production build shortens to a letter or two; its code
 * and message are what the reader needs. Other failures pass unchanged, so an
 * Error keeps its stack.
 */
export function forConsole(failure: unknown): unknown {
  return isRpcError(failure) ? failure.toString() : failure;
}

/** Anything a call of the native side can fail with. */
export type CallFailure = RpcError | Error;
