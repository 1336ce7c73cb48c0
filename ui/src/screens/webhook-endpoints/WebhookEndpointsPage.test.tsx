import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CreateWebhookEndpointRequestDto, WebhookEndpointResponse } from "@/bindings";
import { NativeRefusal } from "@/test/rpcHost";
import { fakeIntersectionObservers, host, pagedRows, renderScreen, trackedEvents } from "@/test/screens";
import { WebhookEndpointsPage } from "./WebhookEndpointsPage";

function endpoint(id: string, fields: Partial<WebhookEndpointResponse> = {}): WebhookEndpointResponse {
  return {
    id,
    url: `https://${id}.example.com/in`,
    subscriptions: ["*"],
    signature_algorithm: "Ed25519",
    created: "2026-01-05T15:07:09Z",
    updated: "2026-01-05T15:07:09Z",
    account_id: null,
    environment_id: null,
    ...fields,
  };
}

function serve(endpoints: WebhookEndpointResponse[], { refuseDelete = false } = {}) {
  return renderScreen(<WebhookEndpointsPage />, {
    "webhook_endpoint.list_webhook_endpoints": () => endpoints.map((e) => ({ ...e })),
    "webhook_endpoint.create_webhook_endpoint": (input) => {
      const request = input as CreateWebhookEndpointRequestDto;
      const created = endpoint(`we-${endpoints.length + 1}`, {
        url: request.url,
        subscriptions: request.subscriptions ?? [],
      });
      endpoints.unshift(created);
      return created;
    },
    "webhook_endpoint.delete_webhook_endpoint": (id) => {
      if (refuseDelete) throw new NativeRefusal(400, "Failed to delete webhook endpoint: refused by the service");
      endpoints.splice(
        endpoints.findIndex((e) => e.id === id),
        1,
      );
      return null;
    },
  });
}

const row = (text: string) => screen.getByText(text).closest("tr") as HTMLElement;
async function choose(user: ReturnType<typeof userEvent.setup>, rowText: string, item: string) {
  await user.click(within(row(rowText)).getByRole("button", { name: "Open menu" }));
  await user.click(within(await screen.findByRole("menu")).getByRole("menuitem", { name: item }));
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

// Dialogs with 25 boxes are slow to drive in jsdom when the whole suite runs at once.
describe("webhook endpoints screen", { timeout: 90_000 }, () => {
  it("creates an endpoint with the boxes in the order ticked and shows the +N more badge", async () => {
    const user = userEvent.setup();
    const { inputs } = serve([endpoint("we-1")]);
    await screen.findByText("we-1");
    expect(within(row("we-1")).getByText("All Events")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Add Endpoint" }));
    const dialog = await screen.findByRole("dialog", { name: "Create New Webhook Endpoint" });
    await user.click(within(dialog).getByLabelText("Endpoint URL"));
    await user.paste("https://new.example.com/in");
    for (const label of ["User Created", "All Events", "License Created", "Machine Deleted", "User Banned"])
      await user.click(within(dialog).getByText(label));
    await user.click(within(dialog).getByRole("button", { name: "Create Webhook Endpoint" }));
    expect(await screen.findByText("Webhook endpoint created successfully")).toBeInTheDocument();
    expect(inputs("webhook_endpoint.create_webhook_endpoint")).toEqual([
      {
        url: "https://new.example.com/in",
        subscriptions: ["user.created", "*", "license.created", "machine.deleted", "user.banned"],
        signature_algorithm: "ed25519",
        environment_id: null,
      },
    ]);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const created = await screen.findByText("we-2");
    const cells = within(created.closest("tr") as HTMLElement);
    expect(cells.getByText("user.created")).toBeInTheDocument();
    expect(cells.getByText("All Events")).toBeInTheDocument();
    expect(cells.getByText("+3 more")).toBeInTheDocument();
    expect(trackedEvents()).toEqual(["Webhook Endpoint Created"]);
    expect(inputs("webhook_endpoint.list_webhook_endpoints")).toHaveLength(2);
  });

  it("deletes only after the lower-case host is typed", async () => {
    const user = userEvent.setup();
    const { inputs } = serve([endpoint("we-1", { url: "https://Hooks.Example.COM:8443/in?x=1" })]);
    await screen.findByText("we-1");
    await choose(user, "we-1", "Delete");
    const dialog = await screen.findByRole("dialog", { name: "Delete Webhook Endpoint" });
    const confirm = within(dialog).getByRole("button", { name: "Yes, Delete Webhook Endpoint" });
    expect(within(dialog).getByText("1 event")).toBeInTheDocument();
    await user.click(within(dialog).getByPlaceholderText("Enter URL hostname"));
    await user.paste("HOOKS.EXAMPLE.COM");
    expect(confirm).toBeDisabled();
    await user.clear(within(dialog).getByPlaceholderText("Enter URL hostname"));
    await user.click(within(dialog).getByPlaceholderText("Enter URL hostname"));
    await user.paste(" hooks.example.com ");
    expect(confirm).toBeEnabled();
    await user.click(confirm);
    expect(await screen.findByText("Webhook endpoint deleted successfully")).toBeInTheDocument();
    expect(inputs("webhook_endpoint.delete_webhook_endpoint")).toEqual(["we-1"]);
    expect(await screen.findByText("No webhook endpoints found")).toBeInTheDocument();
  });

  it("a refused delete shows the fixed text and keeps the dialog and the typed host", async () => {
    const user = userEvent.setup();
    serve([endpoint("we-1")], { refuseDelete: true });
    await screen.findByText("we-1");
    await choose(user, "we-1", "Delete");
    const dialog = await screen.findByRole("dialog", { name: "Delete Webhook Endpoint" });
    await user.click(within(dialog).getByPlaceholderText("Enter URL hostname"));
    await user.paste("we-1.example.com");
    await user.click(within(dialog).getByRole("button", { name: "Yes, Delete Webhook Endpoint" }));
    expect(await screen.findByText("Failed to delete webhook endpoint")).toBeInTheDocument();
    expect(within(dialog).getByPlaceholderText("Enter URL hostname")).toHaveValue("we-1.example.com");
    expect(trackedEvents()).toEqual([]);
  });

  it.each([
    ["https://we-1.example.com/in", "https://we-1.example.com/in"],
    ["javascript:alert(1)", null],
  ])("the details dialog opens %s through the opener only when it is a web address", async (url, opened) => {
    const user = userEvent.setup();
    serve([endpoint("we-1", { url, subscriptions: [] })]);
    await screen.findByText("we-1");
    await choose(user, "we-1", "View Details");
    const dialog = await screen.findByRole("dialog", { name: "Webhook Endpoint Details" });
    expect(within(dialog).getByText("No event subscriptions configured")).toBeInTheDocument();
    const open = within(dialog).getByRole("button", { name: "Open URL" });
    if (opened) await user.click(open);
    else expect(open).toBeDisabled();
    const calls = host().calls.filter((c) => c.cmd === "plugin:opener|open_url");
    expect(calls.map((c) => c.args.url)).toEqual(opened ? [opened] : []);
  });

  it("a failed list shows the error view alone, and Try Again fetches the list again", async () => {
    const user = userEvent.setup();
    let refuse = true;
    const { inputs } = renderScreen(<WebhookEndpointsPage />, {
      "webhook_endpoint.list_webhook_endpoints": () => {
        if (refuse) throw new NativeRefusal(401, "Failed to fetch webhook endpoints: invalid token");
        return [endpoint("we-1")];
      },
    });
    expect(await screen.findByText("Failed to load webhook endpoints")).toBeInTheDocument();
    expect(screen.getByText("Failed to fetch webhook endpoints: invalid token")).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "Webhook Endpoints" })).toBeNull();
    refuse = false;
    await user.click(screen.getByRole("button", { name: "Try Again" }));
    expect(await screen.findByText("we-1")).toBeInTheDocument();
    const firstPage = { limit: null, page_size: 20, page_number: 1, page_cursor: null };
    expect(inputs("webhook_endpoint.list_webhook_endpoints")).toEqual([firstPage, firstPage]);
  });

  it("lists every endpoint page by page as the table scrolls", async () => {
    const io = fakeIntersectionObservers();
    const all = Array.from({ length: 21 }, (_, i) => endpoint(`we-${i + 1}`));
    const { inputs } = renderScreen(<WebhookEndpointsPage />, {
      "webhook_endpoint.list_webhook_endpoints": pagedRows(all),
    });
    await screen.findByText("we-20");
    expect(screen.queryByText("we-21")).toBeNull();
    act(() => io.reveal());
    expect(await screen.findByText("we-21")).toBeInTheDocument();
    act(() => io.reveal());
    expect(inputs("webhook_endpoint.list_webhook_endpoints")).toEqual([
      { limit: null, page_size: 20, page_number: 1, page_cursor: null },
      { limit: null, page_size: 20, page_number: null, page_cursor: "we-20" },
    ]);
    vi.unstubAllGlobals();
  });
});
