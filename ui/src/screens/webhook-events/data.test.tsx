import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AppProviders } from "@/app/AppProviders";
import type { WebhookEventResponse } from "@/bindings";
import type { FakeHost } from "@/shell/fakeHost";
import { account, serveAccounts } from "@/test/nativeAccounts";
import { NativeRefusal } from "@/test/rpcHost";
import { useWebhookEventActions, useWebhookEvents } from "./data";

vi.mock("sonner", async (original) => ({
  ...(await original<typeof import("sonner")>()),
  toast: { success: vi.fn(), error: vi.fn() },
}));

const host = () => window.__QUORVEL__ as FakeHost;
const tracked = () => host().calls.filter((c) => c.cmd === "plugin:mixpanel|track").map((c) => c.args.eventName);

function event(id: string, status: string): WebhookEventResponse {
  return {
    id,
    endpoint: "https://hooks.example.com/in",
    payload: { data: { id } },
    event: "license.created",
    status,
    last_response_code: 500,
    last_response_body: "Bad Gateway",
    created: "2026-01-05T15:07:09Z",
    updated: "2026-01-05T15:07:09Z",
    account_id: null,
  };
}

function serveEvents(refuse?: string) {
  const events = [event("ev-1", "failed"), event("ev-2", "delivered")];
  const refusal = () => new NativeRefusal(400, "Failed to retry webhook event: refused");
  const { requests } = serveAccounts(host(), [account("acc-1", "Ada")], "acc-1", {
    "webhook_events.list_webhook_events": () => events.map((e) => ({ ...e })),
    "webhook_events.retry_webhook_event": (id) => {
      if (refuse === "webhook_events.retry_webhook_event") throw refusal();
      const found = events.find((e) => e.id === id)!;
      found.status = "delivering";
      return found;
    },
    "webhook_events.delete_webhook_event": (id) => {
      if (refuse === "webhook_events.delete_webhook_event") throw refusal();
      events.splice(
        events.findIndex((e) => e.id === id),
        1,
      );
      return null;
    },
  });
  const listCalls = () => requests.filter((r) => r.params.path === "webhook_events.list_webhook_events");
  return { requests, listCalls };
}

function renderEvents() {
  const wrapper = ({ children }: { children: ReactNode }) => <AppProviders>{children}</AppProviders>;
  return renderHook(() => ({ list: useWebhookEvents(), actions: useWebhookEventActions() }), { wrapper });
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

describe("webhook event list", () => {
  it("asks for the first page of 20, keyed by the active account, and no further after a short one", async () => {
    const { listCalls } = serveEvents();
    const { result } = renderEvents();
    await waitFor(() => expect(result.current.list.count).toBe(2));
    expect(listCalls().map((r) => r.params)).toEqual([
      { path: "webhook_events.list_webhook_events", input: { limit: null, page_size: 20, page_number: 1, page_cursor: null } },
    ]);
    expect(result.current.list.hasNextPage).toBe(false);
    expect(result.current.list.accountId).toBe("acc-1");
  });
});

describe("webhook event actions", () => {
  it("a retry records its event, shows its toast and fetches the list again with the new status", async () => {
    const { listCalls } = serveEvents();
    const { result } = renderEvents();
    await waitFor(() => expect(result.current.list.count).toBe(2));
    await act(() => result.current.actions.retryWebhookEvent("ev-1"));
    expect(toast.success).toHaveBeenCalledWith("Webhook event retry initiated successfully");
    expect(tracked()).toEqual(["Webhook Event Retried"]);
    await waitFor(() => expect(result.current.list.webhookEvents[0].status).toBe("delivering"));
    expect(listCalls()).toHaveLength(2);
  });

  it("a deletion records its event, shows its toast and the event leaves the list", async () => {
    serveEvents();
    const { result } = renderEvents();
    await waitFor(() => expect(result.current.list.count).toBe(2));
    await act(() => result.current.actions.deleteWebhookEvent("ev-2"));
    expect(toast.success).toHaveBeenCalledWith("Webhook event deleted successfully");
    expect(tracked()).toEqual(["Webhook Event Deleted"]);
    await waitFor(() => expect(result.current.list.webhookEvents.map((e) => e.id)).toEqual(["ev-1"]));
  });

  it.each([
    [
      "webhook_events.retry_webhook_event",
      "retryWebhookEvent",
      "Webhook event retry failed:",
      "Failed to retry webhook event:",
      "Failed to retry webhook event",
    ],
    [
      "webhook_events.delete_webhook_event",
      "deleteWebhookEvent",
      "Webhook event deletion failed:",
      "Failed to delete webhook event:",
      "Failed to delete webhook event",
    ],
  ] as const)("a refused %s logs twice, shows the fixed text and fetches nothing", async (procedure, action, mutationText, actionText, toastText) => {
    const captureException = vi.fn();
    window.Sentry = { captureException };
    const { listCalls } = serveEvents(procedure);
    const { result } = renderEvents();
    await waitFor(() => expect(result.current.list.count).toBe(2));
    await act(() => result.current.actions[action]("ev-1"));
    expect(toast.error).toHaveBeenCalledWith(toastText);
    expect(toast.success).not.toHaveBeenCalled();
    expect(vi.mocked(console.error).mock.calls.map((call) => call[0] as unknown)).toEqual([mutationText, actionText]);
    expect(captureException).toHaveBeenCalledTimes(1);
    expect(tracked()).toEqual([]);
    expect(listCalls()).toHaveLength(1);
    delete window.Sentry;
  });
});
