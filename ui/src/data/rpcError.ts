/**
 * The error answer of a native procedure. Deliberately not an Error: screens
 * tell a refusal of the native side apart from a failure raised in the page.
 */
export class RpcError {
  readonly name = "RpcError";

  constructor(
    readonly code: number,
    readonly message: string,
  ) {}

  toString(): string {
    return `RpcError ${this.code}: ${this.message}`;
  }
}

export function isRpcError(value: unknown): value is RpcError {
  return value instanceof RpcError;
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
