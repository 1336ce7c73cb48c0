import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFakeHost, type FakeHost } from "@/shell/fakeHost";
import { ShellError, ShellUnavailableError } from "@/shell/host";
import { createRpcClient, UNREADABLE_ANSWER, type RpcRequest } from "./rpcClient";
import { metadataFromText } from "@/lib/metadata";
import { RpcError } from "./rpcError";

let host: FakeHost;
const saved = window.__QUORVEL__;

beforeEach(() => {
  host = createFakeHost();
  window.__QUORVEL__ = host;
});

afterEach(() => {
  window.__QUORVEL__ = saved;
  vi.restoreAllMocks();
});

function requests(): RpcRequest[] {
  return host.emitted("rpc:transport") as RpcRequest[];
}

function answer(id: string, result: unknown) {
  host.deliver("rpc:transport:resp", { jsonrpc: "2.0", id, result });
}

async function settle() {
  for (let i = 0; i < 5; i++) await Promise.resolve();
}

describe("rpcClient", () => {
  it("registers one answer listener before the first request leaves", async () => {
    const client = createRpcClient();
    void client.query("settings.get_accounts");
    await settle();
    const order = host.calls.map((c) => c.cmd);
    expect(order.indexOf("plugin:event|listen")).toBeLessThan(order.indexOf("plugin:event|emit"));
    expect(host.listenerCount("rpc:transport:resp")).toBe(1);
  });

  it("hands answers arriving in reverse order to their own callers", async () => {
    const client = createRpcClient();
    const first = client.query("settings.get_accounts");
    const second = client.query("settings.get_active_account");
    await settle();
    const [a, b] = requests();
    expect(a.id).not.toBe(b.id);
    answer(b.id, { type: "response", data: null });
    answer(a.id, { type: "response", data: [{ id: "one" }] });
    await expect(first).resolves.toEqual([{ id: "one" }]);
    await expect(second).resolves.toBeNull();
    expect(client.pendingCount()).toBe(0);
  });

  it("ignores answers whose id is not pending", async () => {
    const client = createRpcClient();
    const call = client.query("settings.get_accounts");
    await settle();
    const [request] = requests();
    answer("never-sent", { type: "response", data: ["stranger"] });
    answer(request.id, { type: "response", data: ["mine"] });
    answer(request.id, { type: "response", data: ["late duplicate"] });
    await expect(call).resolves.toEqual(["mine"]);
    expect(client.pendingCount()).toBe(0);
  });

  it.each([
    ["a procedure without input", () => createRpcClient().query("settings.get_accounts"), { path: "settings.get_accounts" }],
    [
      "a procedure with input",
      () => createRpcClient().mutation("settings.switch_account", { account_id: "a1" }),
      { path: "settings.switch_account", input: { account_id: "a1" } },
    ],
  ])("sends %s with exactly its params", async (_name, send, params) => {
    void send();
    await settle();
    const [request] = requests();
    expect(request.params).toStrictEqual(params);
    expect("input" in request.params).toBe("input" in params);
    expect(request.id).toMatch(/^[0-9a-z]+$/);
  });

  it("sends the method of the call", async () => {
    const client = createRpcClient();
    void client.query("settings.get_accounts");
    void client.mutation("settings.clear_all_accounts");
    await settle();
    expect(requests().map((r) => r.method)).toEqual(["query", "mutation"]);
  });

  it("raises an error answer as an RpcError, which is not an Error", async () => {
    const client = createRpcClient();
    const call = client.mutation("settings.remove_account", { account_id: "x" });
    await settle();
    answer(requests()[0].id, { type: "error", data: { code: 404, message: "Account with id 'x' not found", data: null } });
    const failure = await call.catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(RpcError);
    expect(failure).not.toBeInstanceOf(Error);
    expect(failure).toMatchObject({ code: 404, message: "Account with id 'x' not found", retryAfterSeconds: null });
  });

  it.each<[string, unknown, number | null]>([
    ["the wait the service named", { retry_after_seconds: 4 }, 4],
    ["a wait of a fraction of a second", { retry_after_seconds: 0.5 }, 0.5],
    ["no wait (null)", null, null],
    ["a wait that is no number", { retry_after_seconds: "4" }, null],
    ["a wait below zero", { retry_after_seconds: -1 }, null],
    ["another shape", ["retry_after_seconds", 4], null],
  ])("carries on the RpcError %s", async (_name, data, seconds) => {
    const client = createRpcClient();
    const call = client.query("settings.get_accounts");
    await settle();
    answer(requests()[0].id, { type: "error", data: { code: 429, message: "Too many requests", data } });
    const failure = await call.catch((e: unknown) => e);
    expect(failure).toMatchObject({ code: 429, message: "Too many requests", retryAfterSeconds: seconds });
  });

  it.each([
    ["delivered as text because the bridge could not read it", (id: string) => JSON.stringify({ jsonrpc: "2.0", id, result: { type: "response", data: [[[]]] } })],
    ["without a result", (id: string) => ({ jsonrpc: "2.0", id })],
    ["whose result is not an object", (id: string) => ({ jsonrpc: "2.0", id, result: "x" })],
  ])("settles a call whose answer arrives %s with an error", async (_name, payload) => {
    const client = createRpcClient();
    const call = client.query("product.get_product", "p1");
    const other = client.query("settings.get_accounts");
    await settle();
    const [request, bystander] = requests();
    host.deliver("rpc:transport:resp", payload(request.id));
    await expect(call).rejects.toMatchObject({ code: 500, message: UNREADABLE_ANSWER });
    expect(client.pendingCount()).toBe(1);
    answer(bystander.id, { type: "response", data: [] });
    await expect(other).resolves.toEqual([]);
  });

  it("ignores text it cannot match to a call", async () => {
    const client = createRpcClient();
    void client.query("settings.get_accounts");
    await settle();
    host.deliver("rpc:transport:resp", "[[[ not json");
    host.deliver("rpc:transport:resp", JSON.stringify({ id: 7 }));
    expect(client.pendingCount()).toBe(1);
  });

  it("writes an answer of unknown type to the console and keeps the caller waiting", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const client = createRpcClient();
    void client.query("settings.get_accounts");
    await settle();
    answer(requests()[0].id, { type: "surprise", data: 1 });
    expect(log).toHaveBeenCalledWith("Received event of unknown method 'surprise'");
    expect(client.pendingCount()).toBe(1);
  });

  it("fails at once with the shell's failure when the request cannot be emitted", async () => {
    host.handle("plugin:event|emit", () => {
      throw "plugin:event|emit not allowed";
    });
    const client = createRpcClient();
    const failure = await client.query("settings.get_accounts").catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ShellError);
    expect((failure as Error).message).toBe("plugin:event|emit not allowed");
    expect(client.pendingCount()).toBe(0);
  });

  it("fails without a shell instead of waiting forever", async () => {
    delete window.__QUORVEL__;
    const client = createRpcClient();
    await expect(client.query("settings.get_accounts")).rejects.toBeInstanceOf(ShellUnavailableError);
  });

  describe("numbers the service keeps exactly", () => {
    const metadata = '{"big":9007199254740993,"dec":0.1000000000000000055511151231257827,"neg":-9223372036854775809,"n":[1.10,1e400],"plain":42}';

    it("reads an answer delivered as text with every number as written", async () => {
      const client = createRpcClient();
      const call = client.query("product.get_product", "p1");
      await settle();
      const [request] = requests();
      host.deliverText(
        "rpc:transport:resp",
        `{"jsonrpc":"2.0","id":"${request.id}","result":{"type":"response","data":{"id":"p1","metadata":${metadata}}}}`,
      );
      const product = (await call) as { metadata: Record<string, unknown> };
      expect(JSON.stringify(product.metadata)).toBe(metadata);
      expect(product.metadata.plain).toBe(42);
      expect(String(product.metadata.big)).toBe("9007199254740993");
    });

    it("sends numbers read from an answer or a form with their digits", async () => {
      const client = createRpcClient();
      const updates = { name: "Desk", metadata: metadataFromText(metadata) };
      void client.mutation("product.update_product", ["p1", updates as never]);
      await settle();
      const [text] = host.emittedText("rpc:transport");
      expect(text).toContain(`"input":["p1",{"name":"Desk","metadata":${metadata}}]`);
      expect(JSON.parse(text)).toMatchObject({ method: "mutation", params: { path: "product.update_product" } });
    });

    it("hands over an answer text that is not JSON as text, which matches no call", async () => {
      const client = createRpcClient();
      void client.query("settings.get_accounts");
      await settle();
      host.deliverText("rpc:transport:resp", "{not json");
      expect(client.pendingCount()).toBe(1);
    });
  });
});
