import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AppProviders } from "@/app/AppProviders";
import type { WebhookEndpointResponse } from "@/bindings";
import type { FakeHost } from "@/shell/fakeHost";
import { account, serveAccounts } from "@/test/nativeAccounts";
import { NativeRefusal } from "@/test/rpcHost";
import { useWebhookEndpointMutations, useWebhookEndpoints } from "./data";

const host = () => window.__QUORVEL__ as FakeHost;
const tracked = () => host().calls.filter((c) => c.cmd === "plugin:mixpanel|track").map((c) => c.args.eventName);

const endpoint: WebhookEndpointResponse = {
  id: "we-1",
  url: "https://hooks.example.com/in",
  subscriptions: ["*"],
  signature_algorithm: "Ed25519",
  created: "2026-01-05T15:07:09Z",
  updated: "2026-01-05T15:07:09Z",
  account_id: null,
  environment_id: null,
};

function serveEndpoints(refuse = false) {
  const { requests } = serveAccounts(host(), [account("acc-1", "Ada")], "acc-1", {
    "webhook_endpoint.list_webhook_endpoints": () => [endpoint],
    "webhook_endpoint.update_webhook_endpoint": (input) => {
      if (refuse) throw new NativeRefusal(400, "Failed to update webhook endpoint: refused");
      const [, updates] = input as [string, Partial<WebhookEndpointResponse>];
      return { ...endpoint, url: updates.url };
    },
  });
  const sent = (path: string) => requests.filter((r) => r.params.path === path).map((r) => r.params.input);
  return { sent };
}

function renderEndpoints() {
  const wrapper = ({ children }: { children: ReactNode }) => <AppProviders>{children}</AppProviders>;
  return renderHook(() => ({ list: useWebhookEndpoints(), mutations: useWebhookEndpointMutations() }), { wrapper });
}

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("webhook endpoint data", () => {
  it("an update goes out as the pair of id and changes, is recorded and reloads the list", async () => {
    const { sent } = serveEndpoints();
    const { result } = renderEndpoints();
    await waitFor(() => expect(result.current.list.webhookEndpoints).toEqual([endpoint]));
    expect(sent("webhook_endpoint.list_webhook_endpoints")).toEqual([{ limit: null, page_size: 20, page_number: 1, page_cursor: null }]);
    const updates = { url: "https://new.example.com/in", subscriptions: null, signature_algorithm: null };
    const answer = await act(() => result.current.mutations.updateWebhookEndpoint.mutateAsync({ id: "we-1", updates }));
    expect(answer.url).toBe("https://new.example.com/in");
    expect(sent("webhook_endpoint.update_webhook_endpoint")).toEqual([["we-1", updates]]);
    expect(tracked()).toEqual(["Webhook Endpoint Updated"]);
    await waitFor(() => expect(sent("webhook_endpoint.list_webhook_endpoints")).toHaveLength(2));
  });

  it("a refused update logs its text, records nothing and reloads nothing", async () => {
    const { sent } = serveEndpoints(true);
    const { result } = renderEndpoints();
    await waitFor(() => expect(result.current.list.count).toBe(1));
    const updates = { url: null, subscriptions: null, signature_algorithm: null };
    await act(() =>
      result.current.mutations.updateWebhookEndpoint.mutateAsync({ id: "we-1", updates }).catch(() => undefined),
    );
    expect(consoleError.mock.calls[0][0]).toBe("Webhook endpoint update failed:");
    expect(tracked()).toEqual([]);
    expect(sent("webhook_endpoint.list_webhook_endpoints")).toHaveLength(1);
  });
});
