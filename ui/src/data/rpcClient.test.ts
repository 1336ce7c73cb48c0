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

  describe("every call ends, whatever the native side answers", () => {
    const wrap = (id: string, data: string) => `{"jsonrpc":"2.0","id":"${id}","result":{"type":"response","data":${data}}}`;

    it.each([
      ["delivered as text because the bridge could not read it", (id: string) => JSON.stringify({ jsonrpc: "2.0", id, result: { type: "response", data: [[[]]] } })],
      ["without a result", (id: string) => ({ jsonrpc: "2.0", id })],
      ["whose result is not an object", (id: string) => ({ jsonrpc: "2.0", id, result: "x" })],
      ["whose result has no type", (id: string) => ({ jsonrpc: "2.0", id, result: { data: [] } })],
      ["as a subscription event", (id: string) => ({ jsonrpc: "2.0", id, result: { type: "event", data: 1 } })],
      ["as an error without code and message", (id: string) => ({ jsonrpc: "2.0", id, result: { type: "error", data: "boom" } })],
      ["as an error without a message", (id: string) => ({ jsonrpc: "2.0", id, result: { type: "error", data: { code: 404 } } })],
    ])("fails the call whose answer arrives %s, and only it", async (_name, payload) => {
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

    it.each(["1e400e5", "0123", "-01e400", "1.e999", "1e400-7", "1e400+", "[1,]", "01.5"])(
      "fails the call whose answer holds the malformed number %s, found by the id leading the text",
      async (token) => {
        const client = createRpcClient();
        const call = client.query("product.list_products", { limit: 10 } as never);
        const other = client.query("settings.get_accounts");
        await settle();
        const [request, bystander] = requests();
        host.deliverText("rpc:transport:resp", wrap(request.id, `[{"id":"p1","metadata":{"n":${token}}}]`));
        const failure = await call.catch((e: unknown) => e);
        expect(failure).toBeInstanceOf(RpcError);
        expect(failure).toMatchObject({ code: 500, message: UNREADABLE_ANSWER });
        expect(client.pendingCount()).toBe(1);
        host.deliverText("rpc:transport:resp", wrap(bystander.id, "[1e400]"));
        expect(String(((await other) as unknown[])[0])).toBe("1e400");
      },
    );

    it("keeps the message of an error whose code cannot be read, as code 500", async () => {
      const client = createRpcClient();
      const call = client.query("settings.get_accounts");
      await settle();
      answer(requests()[0].id, { type: "error", data: { code: "404", message: "Account not found" } });
      await expect(call).rejects.toMatchObject({ code: 500, message: "Account not found" });
    });

    it("writes an answer of unknown type to the console and fails its call", async () => {
      const log = vi.spyOn(console, "error").mockImplementation(() => {});
      const client = createRpcClient();
      const call = client.query("settings.get_accounts");
      await settle();
      answer(requests()[0].id, { type: "surprise", data: 1 });
      expect(log).toHaveBeenCalledWith("Received event of unknown method 'surprise'");
      await expect(call).rejects.toMatchObject({ code: 500, message: UNREADABLE_ANSWER });
    });

    it("fails the only waiting call at once when an answer names no id it can read", async () => {
      const client = createRpcClient();
      const call = client.query("settings.get_accounts");
      await settle();
      host.deliverText("rpc:transport:resp", "{not json");
      await expect(call).rejects.toMatchObject({ code: 500, message: UNREADABLE_ANSWER });
      expect(client.pendingCount()).toBe(0);
    });

    it("fails an unnamed answer's call once every other call then waiting has its own answer", async () => {
      const client = createRpcClient();
      const calls = [client.query("settings.get_accounts"), client.query("settings.get_active_account"), client.query("product.get_product", "p1")];
      const outcomes: string[] = ["waiting", "waiting", "waiting"];
      calls.forEach((c, i) => c.then(() => (outcomes[i] = "answered"), (e: RpcError) => (outcomes[i] = e.message)));
      await settle();
      const [a, b, c] = requests();
      host.deliver("rpc:transport:resp", { jsonrpc: "2.0", id: 7, result: { type: "response", data: [] } });
      // A call sent after the unnamed answer came cannot be the one it belonged to.
      const later = client.query("settings.get_accounts");
      await settle();
      expect(outcomes).toEqual(["waiting", "waiting", "waiting"]);
      answer(c.id, { type: "response", data: null });
      await settle();
      expect(outcomes).toEqual(["waiting", "waiting", "answered"]);
      answer(a.id, { type: "error", data: { code: 404, message: "gone" } });
      await settle();
      expect(outcomes).toEqual(["gone", UNREADABLE_ANSWER, "answered"]);
      expect(b.id).not.toBe(a.id);
      expect(client.pendingCount()).toBe(1);
      answer(requests()[3].id, { type: "response", data: [] });
      await expect(later).resolves.toEqual([]);
    });

    it("ignores an unnamed answer while no call waits", async () => {
      const client = createRpcClient();
      host.deliverText("rpc:transport:resp", "[[[ not json");
      const call = client.query("settings.get_accounts");
      await settle();
      answer(requests()[0].id, { type: "response", data: [] });
      await expect(call).resolves.toEqual([]);
    });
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
  });
});
