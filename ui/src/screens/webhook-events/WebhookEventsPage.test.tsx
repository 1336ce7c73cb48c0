import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { WebhookEventResponse } from "@/bindings";
import { NativeRefusal } from "@/test/rpcHost";
import { fakeIntersectionObservers, pagedRows, renderScreen, trackedEvents } from "@/test/screens";
import { WebhookEventsPage } from "./WebhookEventsPage";

const hostile = "<img src=x onerror=alert(1)>";

function event(id: string, fields: Partial<WebhookEventResponse> = {}): WebhookEventResponse {
  return {
    id,
    endpoint: "https://hooks.example.com/in",
    payload: { meta: { id }, data: { type: "licenses" } },
    event: "license.created",
    status: "delivered",
    last_response_code: 200,
    last_response_body: null,
    created: "2026-01-05T15:07:09Z",
    updated: "2026-01-05T15:07:09Z",
    account_id: null,
    ...fields,
  };
}

function serve(events: WebhookEventResponse[], refuseDelete = false) {
  return renderScreen(<WebhookEventsPage />, {
    "webhook_events.list_webhook_events": () => events.map((e) => ({ ...e })),
    "webhook_events.retry_webhook_event": (id) => {
      const found = events.find((e) => e.id === id)!;
      found.status = "delivering";
      return found;
    },
    "webhook_events.delete_webhook_event": (id) => {
      if (refuseDelete) throw new NativeRefusal(404, "Failed to find webhook event: gone");
      events.splice(
        events.findIndex((e) => e.id === id),
        1,
      );
      return null;
    },
  });
}

const row = (text: string) => screen.getByText(text).closest("tr") as HTMLElement;
async function openMenu(user: ReturnType<typeof userEvent.setup>, rowText: string) {
  await user.click(within(row(rowText)).getByRole("button", { name: "Open menu" }));
  return screen.findByRole("menu");
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("webhook events screen", { timeout: 90_000 }, () => {
  it("offers Retry only for failed and failing events; a retry shows its toast and the new status", async () => {
    const user = userEvent.setup();
    const { inputs } = serve([
      event("ev-failed", { status: "failed", last_response_code: 500 }),
      event("ev-failing", { status: "failing", last_response_code: 404 }),
      event("ev-ok"),
      event("ev-caps", { status: "Failed" }),
    ]);
    expect(await screen.findByText("ev-failed")).toBeInTheDocument();
    for (const [id, offered] of [
      ["ev-failing", true],
      ["ev-ok", false],
      ["ev-caps", false],
    ] as const) {
      const menu = await openMenu(user, id);
      expect(!!within(menu).queryByRole("menuitem", { name: "Retry" })).toBe(offered);
      await user.keyboard("{Escape}");
    }
    const menu = await openMenu(user, "ev-failed");
    await user.click(within(menu).getByRole("menuitem", { name: "Retry" }));
    expect(await screen.findByText("Webhook event retry initiated successfully")).toBeInTheDocument();
    expect(inputs("webhook_events.retry_webhook_event")).toEqual(["ev-failed"]);
    await waitFor(() => expect(within(row("ev-failed")).getByText("Delivering")).toBeInTheDocument());
    expect(trackedEvents()).toEqual(["Webhook Event Retried"]);
  });

  it("shows a JSON payload as a tree and a markup-looking body and payload as text only", async () => {
    const user = userEvent.setup();
    serve([
      event("ev-json", { payload: JSON.stringify({ id: "lic-1", data: { type: "licenses" } }), last_response_body: '{"ok":true}' }),
      event("ev-markup", { payload: hostile, last_response_body: hostile, status: "failed", last_response_code: 0 }),
    ]);
    await screen.findByText("ev-json");
    await user.click(within(await openMenu(user, "ev-json")).getByRole("menuitem", { name: "View Details" }));
    let dialog = await screen.findByRole("dialog", { name: "Webhook Event Details" });
    expect(within(dialog).getAllByRole("tree")).toHaveLength(2);
    // The first level is open, deeper ones start closed.
    expect(within(dialog).getByText('"lic-1"')).toBeInTheDocument();
    expect(within(dialog).queryByText('"licenses"')).toBeNull();
    await user.click(within(dialog).getAllByRole("button", { name: "Close" })[0]);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

    await user.click(within(await openMenu(user, "ev-markup")).getByRole("menuitem", { name: "View Details" }));
    dialog = await screen.findByRole("dialog", { name: "Webhook Event Details" });
    expect(within(dialog).queryByRole("tree")).toBeNull();
    expect(within(dialog).getAllByText(hostile)).toHaveLength(2);
    expect(document.querySelector("img")).toBeNull();
    expect(within(dialog).getByText("—")).toBeInTheDocument();
  });

  it("deleting closes the confirmation at once and the event leaves the list", async () => {
    const user = userEvent.setup();
    const { inputs } = serve([event("ev-1"), event("ev-2", { event: "user.created" })]);
    await screen.findByText("ev-2");
    await user.click(within(await openMenu(user, "ev-2")).getByRole("menuitem", { name: "Delete" }));
    const confirm = await screen.findByRole("alertdialog", { name: "Delete Webhook Event" });
    expect(confirm).toHaveTextContent("Event: user.created");
    expect(confirm).toHaveTextContent("ID: ev-2");
    await user.click(within(confirm).getByRole("button", { name: "Delete Event" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(await screen.findByText("Webhook event deleted successfully")).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByText("ev-2")).toBeNull());
    expect(inputs("webhook_events.delete_webhook_event")).toEqual(["ev-2"]);
    expect(inputs("webhook_events.list_webhook_events")).toHaveLength(2);
  });

  it("a refused deletion shows the fixed text and keeps the event", async () => {
    const user = userEvent.setup();
    serve([event("ev-1")], true);
    await screen.findByText("ev-1");
    await user.click(within(await openMenu(user, "ev-1")).getByRole("menuitem", { name: "Delete" }));
    await user.click(await screen.findByRole("button", { name: "Delete Event" }));
    expect(await screen.findByText("Failed to delete webhook event")).toBeInTheDocument();
    expect(screen.queryByText("Failed to find webhook event: gone")).toBeNull();
    expect(screen.getByText("ev-1")).toBeInTheDocument();
    expect(trackedEvents()).toEqual([]);
  });

  it("Retry is held on every row exactly while a retry runs; an open menu stays open as the list reloads", async () => {
    const user = userEvent.setup();
    const events = [event("ev-1", { status: "failed" }), event("ev-2", { status: "failing" })];
    let finish: (refused: boolean) => void = () => {};
    const { inputs } = renderScreen(<WebhookEventsPage />, {
      "webhook_events.list_webhook_events": () => events.map((e) => ({ ...e })),
      "webhook_events.retry_webhook_event": (id) =>
        new Promise((resolve, reject) => {
          finish = (refused) =>
            refused ? reject(new NativeRefusal(500, "refused")) : resolve(events.find((e) => e.id === id));
        }),
    });
    await screen.findByText("ev-1");
    const retryIn = (menu: HTMLElement) => within(menu).getByRole("menuitem", { name: "Retry" });

    await user.click(retryIn(await openMenu(user, "ev-1")));
    const menu = await openMenu(user, "ev-2");
    expect(retryIn(menu)).toHaveAttribute("aria-disabled", "true");
    // The retry ends and the list loads again while ev-2's menu is open.
    await act(async () => finish(false));
    await waitFor(() => expect(inputs("webhook_events.list_webhook_events")).toHaveLength(2));
    await waitFor(() => expect(retryIn(menu)).not.toHaveAttribute("aria-disabled"));
    expect(screen.getByRole("menu")).toBe(menu);

    // A refused retry holds nothing afterwards.
    await user.click(retryIn(menu));
    expect(inputs("webhook_events.retry_webhook_event")).toEqual(["ev-1", "ev-2"]);
    await act(async () => finish(true));
    expect(await screen.findByText("Failed to retry webhook event")).toBeInTheDocument();
    expect(retryIn(await openMenu(user, "ev-1"))).not.toHaveAttribute("aria-disabled");
  });

  it("lists every event page by page as the table scrolls", async () => {
    const io = fakeIntersectionObservers();
    const all = Array.from({ length: 25 }, (_, i) => event(`ev-${i + 1}`));
    const { inputs } = renderScreen(<WebhookEventsPage />, {
      "webhook_events.list_webhook_events": pagedRows(all),
    });
    await screen.findByText("ev-20");
    expect(screen.queryByText("ev-21")).toBeNull();
    act(() => io.reveal());
    expect(await screen.findByText("ev-25")).toBeInTheDocument();
    act(() => io.reveal());
    expect(inputs("webhook_events.list_webhook_events")).toEqual([
      { limit: null, page_size: 20, page_number: 1, page_cursor: null },
      { limit: null, page_size: 20, page_number: null, page_cursor: "ev-20" },
    ]);
    vi.unstubAllGlobals();
  });

  it("shows the empty state when there are no events", async () => {
    serve([]);
    expect(await screen.findByText("No webhook events found")).toBeInTheDocument();
  });

  it("a failed list shows the error alert alone with the service's message", async () => {
    renderScreen(<WebhookEventsPage />, {
      "webhook_events.list_webhook_events": () => {
        throw new NativeRefusal(500, "Failed to fetch webhook events: stand-in down");
      },
    });
    expect(await screen.findByText("Error loading webhook events")).toBeInTheDocument();
    expect(screen.getByText("Failed to fetch webhook events: stand-in down")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Try again" })).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "Webhook Events" })).toBeNull();
  });
});
