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

/** Anything a call of the native side can fail with. */
export type CallFailure = RpcError | Error;
