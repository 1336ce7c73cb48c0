// Serves RPC requests of the page from a table of procedures, over the fake
// shell, the way the native side answers them.
import type { FakeHost } from "@/shell/fakeHost";
import type { RpcRequest } from "@/data/rpcClient";

export class NativeRefusal {
  constructor(
    readonly code: number,
    readonly message: string,
    /** The error's inner data as the native side sends it (`{"retry_after_seconds": N}` or null). */
    readonly data: unknown = null,
  ) {}
}

/** An answer, or a promise of one for an answer that the test holds back. */
export type ProcedureHandler = (input: unknown) => unknown;

export function serveRpc(host: FakeHost, procedures: Record<string, ProcedureHandler>): RpcRequest[] {
  const requests: RpcRequest[] = [];
  host.calls.length = 0;
  host.handle("plugin:event|emit", (args) => {
    if (args.event !== "rpc:transport") return null;
    const request = args.payload as RpcRequest;
    requests.push(request);
    const handler = procedures[request.params.path];
    queueMicrotask(async () => {
      let result;
      try {
        if (!handler) throw new NativeRefusal(404, "the requested operation is not supported by this server");
        result = { type: "response", data: (await handler(request.params.input)) ?? null };
      } catch (refusal) {
        const r = refusal as NativeRefusal;
        result = { type: "error", data: { code: r.code, message: r.message, data: r.data ?? null } };
      }
      host.deliver("rpc:transport:resp", { jsonrpc: "2.0", id: request.id, result });
    });
    return null;
  });
  return requests;
}
