// The only module that talks to the native shell's injected object. Every
// other part of the page reaches the native side through the functions here.
import { readJson, writeJson } from "@/lib/exactJson";

export interface QuorvelHost {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  transformCallback(fn: (payload: unknown) => void, once?: boolean): number;
  runCallback(id: number, data: unknown): void;
}

export interface SentryPageObject {
  captureException(error: unknown): unknown;
}

declare global {
  interface Window {
    __QUORVEL__?: QuorvelHost;
    Sentry?: SentryPageObject;
  }
}

/** A host command failed, or there is no native shell to run it. */
export class ShellError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ShellError";
  }
}

/** The page runs outside the console (a plain browser): nothing can answer. */
export class ShellUnavailableError extends ShellError {
  constructor() {
    super("The native shell is not available");
    this.name = "ShellUnavailableError";
  }
}

export interface ShellEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => Promise<void>;

function host(): QuorvelHost {
  const h = typeof window === "undefined" ? undefined : window.__QUORVEL__;
  if (!h) throw new ShellUnavailableError();
  return h;
}

/** Runs a host command; the shell's refusal text becomes a ShellError. */
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const h = host();
  try {
    return (await h.invoke(cmd, args)) as T;
  } catch (reason) {
    if (reason instanceof Error) throw reason;
    throw new ShellError(typeof reason === "string" ? reason : `${cmd} failed`);
  }
}

/**
 * Emits an event to the native side. The payload goes as its JSON text, so that numbers kept
 * as written (metadata read from the service) leave with their own digits; a structured
 * message would carry them as JavaScript numbers.
 */
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke("plugin:event|emit", { event, payloadText: writeJson(payload ?? null) });
}

/** What the shell hands a page callback for one event. */
interface EventDelivery {
  event: string;
  id: number;
  /** The payload's JSON text as the native side wrote it. */
  payloadText?: string;
  /** A payload handed over as it is: a text the native side could not read as JSON. */
  payload?: unknown;
}

/** The event with its payload read from its text, numbers as written; a text that is no JSON stays text. */
export function readDelivery(data: unknown): ShellEvent {
  const delivery = data as EventDelivery;
  if (typeof delivery.payloadText !== "string") return data as ShellEvent;
  let payload: unknown;
  try {
    payload = readJson(delivery.payloadText);
  } catch {
    payload = delivery.payloadText;
  }
  return { event: delivery.event, id: delivery.id, payload };
}

export async function listen<T = unknown>(
  event: string,
  handler: (event: ShellEvent<T>) => void,
): Promise<UnlistenFn> {
  const callbackId = host().transformCallback((data) => handler(readDelivery(data) as ShellEvent<T>));
  const eventId = await invoke<number>("plugin:event|listen", { event, handler: callbackId });
  return async () => {
    await invoke("plugin:event|unlisten", { event, eventId });
  };
}

export async function showMainWindow(): Promise<void> {
  await invoke("plugin:window|show", { label: "main" });
}

export async function trackEvent(eventName: string, properties: Record<string, unknown> = {}): Promise<void> {
  await invoke("plugin:mixpanel|track", { eventName, properties });
}

/** The crash reporter's page object, when the native side injected one. */
export function sentry(): SentryPageObject | undefined {
  if (typeof window === "undefined") return undefined;
  const s = window.Sentry;
  return s && typeof s.captureException === "function" ? s : undefined;
}

/** Hands an address to the system browser; the shell itself refuses schemes it does not allow. */
export async function openExternal(url: string): Promise<void> {
  await invoke("plugin:opener|open_url", { url });
}
