// The page's one RPC client: requests go out as `rpc:transport` events and
// answers come back as `rpc:transport:resp` events, matched by request id.
import type { Procedures } from "@/bindings";
import * as shell from "@/shell/host";
import { retryAfterOf, RpcError } from "./rpcError";

type Queries = Procedures["queries"];
type Mutations = Procedures["mutations"];
export type QueryKeyName = Queries["key"];
export type MutationKeyName = Mutations["key"];

type Entry<U, K> = Extract<U, { key: K }>;
export type QueryInput<K extends QueryKeyName> = Entry<Queries, K>["input"];
export type QueryResult<K extends QueryKeyName> = Entry<Queries, K>["result"];
export type MutationInput<K extends MutationKeyName> = Entry<Mutations, K>["input"];
export type MutationResult<K extends MutationKeyName> = Entry<Mutations, K>["result"];

/** A procedure that takes no input is called with no second argument. */
export type InputArgs<I> = [I] extends [never] ? [] : [input: I];

type Method = "query" | "mutation";

export interface RpcRequest {
  id: string;
  method: Method;
  params: { path: string; input?: unknown };
}

type RpcResultPayload =
  | { type: "response"; data: unknown }
  | { type: "error"; data: { code: number; message: string } }
  | { type: "event"; data: unknown }
  | { type: string; data?: unknown };

interface RpcResponse {
  id: string;
  result: RpcResultPayload;
}

/** The shell functions the client needs; the real ones unless a test says otherwise. */
export interface RpcTransport {
  emit(event: string, payload: unknown): Promise<void>;
  listen(event: string, handler: (event: shell.ShellEvent<unknown>) => void): Promise<unknown>;
}

export const REQUEST_EVENT = "rpc:transport";
export const RESPONSE_EVENT = "rpc:transport:resp";

interface Waiter {
  resolve(data: unknown): void;
  reject(error: unknown): void;
}

/** The message of a call whose answer arrived but could not be read. */
export const UNREADABLE_ANSWER = "The answer to this call could not be read";

/**
 * The answer as delivered. The shell reads an answer from the text the native side wrote,
 * keeping every number as written (`@/shell/host`), and requests leave as text the same way,
 * so metadata goes back with the service's digits. The bridge hands over as text an answer it
 * could not read (nested beyond its bound); such an answer is unreadable, and only its id is
 * looked for.
 */
function readAnswer(payload: unknown): { response: Partial<RpcResponse>; readable: boolean } | null {
  if (typeof payload === "string") {
    try {
      const parsed: unknown = JSON.parse(payload);
      return parsed && typeof parsed === "object" ? { response: parsed as Partial<RpcResponse>, readable: false } : null;
    } catch {
      return null;
    }
  }
  if (!payload || typeof payload !== "object") return null;
  const response = payload as Partial<RpcResponse>;
  const readable = !!response.result && typeof response.result === "object" && typeof response.result.type === "string";
  return { response, readable };
}

function newRequestId(pending: Map<string, Waiter>): string {
  let id = "";
  while (id === "" || pending.has(id)) id = Math.random().toString(36).slice(2);
  return id;
}

export interface RpcClient {
  query<K extends QueryKeyName>(key: K, ...input: InputArgs<QueryInput<K>>): Promise<QueryResult<K>>;
  mutation<K extends MutationKeyName>(key: K, ...input: InputArgs<MutationInput<K>>): Promise<MutationResult<K>>;
  /** Requests sent and not answered yet. */
  pendingCount(): number;
}

export function createRpcClient(transport: RpcTransport = shell): RpcClient {
  const pending = new Map<string, Waiter>();

  const onResponse = (event: shell.ShellEvent<unknown>) => {
    const answer = readAnswer(event.payload);
    if (!answer) return;
    const { id, result } = answer.response;
    if (typeof id !== "string") return;
    if (!answer.readable || !result) {
      // The call is over: waiting on would keep its screen loading for good.
      const waiter = pending.get(id);
      if (!waiter) return;
      pending.delete(id);
      waiter.reject(new RpcError(500, UNREADABLE_ANSWER));
      return;
    }
    switch (result.type) {
      case "response": {
        const waiter = pending.get(id);
        if (!waiter) return;
        pending.delete(id);
        waiter.resolve(result.data);
        return;
      }
      case "error": {
        const waiter = pending.get(id);
        if (!waiter) return;
        pending.delete(id);
        const data = (result.data ?? {}) as { code?: unknown; message?: unknown; data?: unknown };
        waiter.reject(new RpcError(Number(data.code), String(data.message ?? ""), retryAfterOf(data.data)));
        return;
      }
      case "event":
        // Subscriptions are not used by the page.
        return;
      default:
        console.error(`Received event of unknown method '${result.type}'`);
    }
  };

  // Registered once, before the first request leaves.
  const ready = transport.listen(RESPONSE_EVENT, onResponse);
  ready.catch(() => {
    // Reported to each caller when it sends.
  });

  async function call(method: Method, path: string, args: unknown[]): Promise<unknown> {
    await ready;
    const id = newRequestId(pending);
    const params: RpcRequest["params"] = args.length > 0 ? { path, input: args[0] } : { path };
    const request: RpcRequest = { id, method, params };
    const answer = new Promise<unknown>((resolve, reject) => pending.set(id, { resolve, reject }));
    try {
      await transport.emit(REQUEST_EVENT, request);
    } catch (failure) {
      pending.delete(id);
      throw failure;
    }
    return answer;
  }

  return {
    query: (key, ...input) => call("query", key, input) as never,
    mutation: (key, ...input) => call("mutation", key, input) as never,
    pendingCount: () => pending.size,
  };
}

/** The page's client, made when the page loads. */
export const rpcClient: RpcClient = createRpcClient();
