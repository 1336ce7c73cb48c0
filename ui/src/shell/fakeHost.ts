// A stand-in for the native shell's injected object, for tests. It keeps the
// event bus in memory and lets a test answer commands itself.
import { readJson } from "@/lib/exactJson";
import type { QuorvelHost, ShellEvent } from "./host";

export interface InvokeCall {
  cmd: string;
  args: Record<string, unknown>;
}

type CommandHandler = (args: Record<string, unknown>) => unknown;

export interface FakeHost extends QuorvelHost {
  calls: InvokeCall[];
  /** Payloads emitted under one event name, in order. */
  emitted(event: string): unknown[];
  /** The JSON texts of the payloads emitted under one event name, as they left the page. */
  emittedText(event: string): string[];
  /** Delivers an event from the native side to every page listener of it. */
  deliver(event: string, payload: unknown): void;
  /** Delivers an event the way the native shell does: its payload as the JSON text written there. */
  deliverText(event: string, payloadText: string): void;
  /** Answers (or fails, by throwing) one command. */
  handle(cmd: string, handler: CommandHandler): void;
  listenerCount(event: string): number;
}

// The page emits payloads as JSON text; tests look at them as values under `payload`.
function withPayload(cmd: string, args: Record<string, unknown>): Record<string, unknown> {
  if (cmd !== "plugin:event|emit" || typeof args.payloadText !== "string") return args;
  return { ...args, payload: readJson(args.payloadText) };
}

export function createFakeHost(): FakeHost {
  const callbacks = new Map<number, { fn: (data: unknown) => void; once: boolean }>();
  const listeners = new Map<number, { event: string; handler: number }>();
  const handlers = new Map<string, CommandHandler>();
  const calls: InvokeCall[] = [];
  let nextCallback = 1;
  let nextEvent = 1;

  const fake: FakeHost = {
    calls,
    transformCallback(fn, once = false) {
      const id = nextCallback++;
      callbacks.set(id, { fn, once });
      return id;
    },
    runCallback(id, data) {
      const entry = callbacks.get(id);
      if (!entry) return;
      if (entry.once) callbacks.delete(id);
      entry.fn(data);
    },
    async invoke(cmd, given = {}) {
      const args = withPayload(cmd, given);
      calls.push({ cmd, args });
      const custom = handlers.get(cmd);
      if (custom) return custom(args);
      switch (cmd) {
        case "plugin:event|listen": {
          const eventId = nextEvent++;
          listeners.set(eventId, { event: String(args.event), handler: Number(args.handler) });
          return eventId;
        }
        case "plugin:event|unlisten":
          listeners.delete(Number(args.eventId));
          return null;
        case "plugin:event|emit":
          fake.deliver(String(args.event), args.payload);
          return null;
        default:
          return null;
      }
    },
    emitted(event) {
      return calls
        .filter((c) => c.cmd === "plugin:event|emit" && c.args.event === event)
        .map((c) => c.args.payload);
    },
    emittedText(event) {
      return calls
        .filter((c) => c.cmd === "plugin:event|emit" && c.args.event === event)
        .map((c) => String(c.args.payloadText));
    },
    deliver(event, payload) {
      for (const [eventId, l] of listeners) {
        if (l.event !== event) continue;
        const data: ShellEvent = { event, id: eventId, payload };
        fake.runCallback(l.handler, data);
      }
    },
    deliverText(event, payloadText) {
      for (const [eventId, l] of listeners) {
        if (l.event === event) fake.runCallback(l.handler, { event, id: eventId, payloadText });
      }
    },
    handle(cmd, handler) {
      handlers.set(cmd, handler);
    },
    listenerCount(event) {
      return [...listeners.values()].filter((l) => l.event === event).length;
    },
  };
  return fake;
}

export function installFakeHost(): FakeHost {
  const fake = createFakeHost();
  window.__QUORVEL__ = fake;
  return fake;
}
