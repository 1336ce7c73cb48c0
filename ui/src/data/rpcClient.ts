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
 * An answer as far as it could be read: the id it names (when one could be found) and, for an
 * answer read whole, its result.
 */
interface Answer {
  id: unknown;
  result: RpcResultPayload | null;
}

/**
 * The native side writes every answer with its members in a fixed order, the id first after the
 * protocol version, so the id of an answer that cannot be read as JSON (a malformed number
 * further on) is still found at its start.
 */
const LEADING_ID = /^\s*\{\s*(?:"jsonrpc"\s*:\s*"[^"\\]*"\s*,\s*)?"id"\s*:\s*"([^"\\]*)"/;

/**
 * The answer as delivered. The shell reads an answer from the text the native side wrote,
 * keeping every number as written (`@/shell/host`), and requests leave as text the same way,
 * so metadata goes back with the service's digits. An answer the shell could not read (no JSON,
 * or nested beyond the bridge's bound) arrives as text; only its id is looked for.
 */
function readAnswer(payload: unknown): Answer {
  if (typeof payload === "string") {
    let parsed: unknown = null;
    try {
      parsed = JSON.parse(payload);
    } catch {
      // Not JSON at all: the id may still lead the text.
    }
    const id = parsed && typeof parsed === "object" ? (parsed as { id?: unknown }).id : LEADING_ID.exec(payload)?.[1];
    return { id, result: null };
  }
  if (!payload || typeof payload !== "object") return { id: undefined, result: null };
  const { id, result } = payload as { id?: unknown; result?: unknown };
  const readable = !!result && typeof result === "object" && typeof (result as { type?: unknown }).type === "string";
  return { id, result: readable ? (result as RpcResultPayload) : null };
}

/**
 * The error an answer of type "error" carries; null when it carries no message. A message
 * without a readable code is still the best account of the failure: it keeps it, as code 500.
 */
function errorOf(data: unknown): RpcError | null {
  if (!data || typeof data !== "object") return null;
  const { code, message, data: carried } = data as { code?: unknown; message?: unknown; data?: unknown };
  if (typeof message !== "string") return null;
  return new RpcError(typeof code === "number" ? code : 500, message, retryAfterOf(carried));
}

function newRequestId(pending: Map<string, Waiter>): string {
  let id = "";
  while (id === "" || pending.has(id)) id = Math.random().toString(36).slice(2);
  return id;
}

/**
 * Answers that matched no call by their id, each with the calls that were waiting when it came.
 * One of those calls lost its answer; which one shows as the others get theirs: once no more of
 * them wait than answers were lost, the ones still waiting are those, and they fail. No call is
 * given up on for being slow, and none is failed for an answer that was not its own.
 */
class LostAnswers {
  private groups: { waiting: Set<string>; lost: number }[] = [];

  /** An answer without a readable id arrived while `waiting` were pending. */
  add(waiting: Iterable<string>): void {
    this.groups.push({ waiting: new Set(waiting), lost: 1 });
  }

  /** A call has its outcome; returns the calls now known to have lost theirs. */
  settled(id: string): string[] {
    for (const group of this.groups) group.waiting.delete(id);
    return this.resolved();
  }

  /** The calls whose answers are known lost, removed from every group. */
  resolved(): string[] {
    const lost: string[] = [];
    for (;;) {
      const done = this.groups.find((group) => group.waiting.size <= group.lost);
      if (!done) break;
      this.groups = this.groups.filter((group) => group !== done);
      for (const id of done.waiting) {
        lost.push(id);
        for (const group of this.groups) group.waiting.delete(id);
      }
    }
    return lost;
  }
}

export interface RpcClient {
  query<K extends QueryKeyName>(key: K, ...input: InputArgs<QueryInput<K>>): Promise<QueryResult<K>>;
  mutation<K extends MutationKeyName>(key: K, ...input: InputArgs<MutationInput<K>>): Promise<MutationResult<K>>;
  /** Requests sent and not answered yet. */
  pendingCount(): number;
}

export function createRpcClient(transport: RpcTransport = shell): RpcClient {
  const pending = new Map<string, Waiter>();

  const lostAnswers = new LostAnswers();

  /** Hands one call its outcome; true when the call was waiting. */
  const settle = (id: string, outcome: (waiter: Waiter) => void): boolean => {
    const waiter = pending.get(id);
    if (!waiter) return false;
    pending.delete(id);
    outcome(waiter);
    for (const lost of lostAnswers.settled(id)) failUnreadable(lost);
    return true;
  };

  const failUnreadable = (id: string) => settle(id, (waiter) => waiter.reject(new RpcError(500, UNREADABLE_ANSWER)));

  const onResponse = (event: shell.ShellEvent<unknown>) => {
    const { id, result } = readAnswer(event.payload);
    if (typeof id !== "string") {
      // Some call's answer, but not whose: see LostAnswers. With nothing waiting it is a late
      // answer of a call already over.
      if (pending.size === 0) return;
      lostAnswers.add(pending.keys());
      for (const lost of lostAnswers.resolved()) failUnreadable(lost);
      return;
    }
    if (!result) {
      // The call is over: waiting on would keep its screen loading for good.
      failUnreadable(id);
      return;
    }
    switch (result.type) {
      case "response":
        settle(id, (waiter) => waiter.resolve(result.data));
        return;
      case "error": {
        const failure = errorOf(result.data) ?? new RpcError(500, UNREADABLE_ANSWER);
        settle(id, (waiter) => waiter.reject(failure));
        return;
      }
      case "event":
        // Subscriptions are not used by the page: an event under a call's id answers nothing.
        failUnreadable(id);
        return;
      default:
        console.error(`Received event of unknown method '${result.type}'`);
        failUnreadable(id);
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
      // Never sent, so no answer of it can be among the lost.
      pending.delete(id);
      for (const lost of lostAnswers.settled(id)) failUnreadable(lost);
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
