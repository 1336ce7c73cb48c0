// Shared set-up of the browser journeys and the first-screen measurement: a stand-in for the
// licensing service, quorvel-e2e-host and Debian's chromium, all on 127.0.0.1 only.

import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const { chromium } = createRequire(join(sourceDir, "ui/package.json"))("playwright-core");

export const chromiumPath = process.env.QUORVEL_CHROMIUM ?? "/usr/bin/chromium";
const chromiumArgs = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--disable-default-apps",
  "--disable-extensions",
];

/**
 * How long a journey waits for the page before it calls a step failed. The suite runs its
 * browsers beside every other test, and on a busy machine a list can take many seconds to show.
 */
export const patience = 30000;

/** Polls `check` every 100 ms until it holds or `timeout` runs out; says whether it held. */
export async function until(check, timeout = patience) {
  const deadline = Date.now() + timeout;
  for (;;) {
    if (await check()) return true;
    if (Date.now() >= deadline) return false;
    await new Promise((done) => setTimeout(done, 100));
  }
}

export function argument(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  if (at >= 0 && at + 1 < process.argv.length) return process.argv[at + 1];
  if (fallback !== undefined) return fallback;
  throw new Error(`missing --${name}`);
}

/** The licensing service's stand-in: records every request and answers 404 in JSON:API form. */
export async function startStandIn() {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(`${req.method} ${req.url}`);
    res.writeHead(404, { "Content-Type": "application/vnd.api+json" });
    res.end(JSON.stringify({ errors: [{ title: "Not found", detail: "stand-in", code: "NOT_FOUND" }] }));
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const url = `http://127.0.0.1:${server.address().port}`;
  return { url, requests, close: () => new Promise((ok) => server.close(ok)) };
}

/** quorvel-e2e-host with a data directory of its own; resolves once it prints its address. */
export async function startHost(hostPath, publicApiUrl) {
  const child = spawn(hostPath, ["--public-api-url", publicApiUrl, "--machine-id", "e2e-journeys-machine"], {
    stdio: ["pipe", "pipe", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (chunk) => {
    stderr += chunk;
  });
  const url = await new Promise((ok, fail) => {
    let out = "";
    const timer = setTimeout(() => fail(new Error(`quorvel-e2e-host printed no address:\n${stderr}`)), 15000);
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const line = out.split("\n")[0];
      if (out.includes("\n")) {
        clearTimeout(timer);
        ok(line.trim());
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      fail(new Error(`quorvel-e2e-host exited (${code}):\n${stderr}`));
    });
  });
  if (!/^http:\/\/127\.0\.0\.1:\d+\/$/.test(url)) throw new Error(`unexpected host address ${url}`);
  const stop = () =>
    new Promise((ok) => {
      if (child.exitCode !== null) return ok();
      const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
      child.on("exit", () => {
        clearTimeout(timer);
        ok();
      });
      child.stdin.end();
    });
  return { url, origin: url.replace(/\/$/, ""), stop, log: () => stderr };
}

/**
 * Chromium with a fresh profile. Every request beyond 127.0.0.1 is remembered; with `guard`
 * (the default) it is also refused before it leaves. Measurements turn the guard off: each
 * intercepted request makes a round trip through this process.
 */
export async function startBrowser({ guard = true } = {}) {
  const profile = mkdtempSync(join(tmpdir(), "quorvel-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: chromiumArgs,
    viewport: { width: 1340, height: 800 },
    timeout: 30000,
  });
  context.setDefaultTimeout(patience);
  const blocked = [];
  const local = (address) => {
    const url = new URL(address);
    return url.hostname === "127.0.0.1" || url.protocol === "data:" || url.protocol === "blob:";
  };
  if (guard) {
    await context.route("**/*", (route) => {
      if (local(route.request().url())) return route.continue();
      blocked.push(route.request().url());
      return route.abort();
    });
  } else {
    context.on("request", (request) => {
      if (!local(request.url())) blocked.push(request.url());
    });
  }
  const close = async () => {
    await context.close().catch(() => {});
    rmSync(profile, { recursive: true, force: true });
  };
  return { context, blocked, close };
}

/** The script the built page loads, from ui/dist/index.html. */
/**
 * Adds an account through the welcome page's form, the stand-in at `serviceUrl` as the service
 * (requests then go to /v1/accounts/<id>/...), and waits for its dashboard's address.
 */
export async function addAccountThroughPage(page, account, serviceUrl) {
  await page.getByRole("button", { name: "Connect Your First Account" }).click();
  const dialog = page.getByRole("dialog", { name: "Add New Account" });
  await dialog.getByLabel("Name", { exact: true }).fill(account.name);
  await dialog.getByLabel("Account ID", { exact: true }).fill(account.account_id);
  await dialog.getByLabel("API Token", { exact: true }).fill(account.token);
  await dialog.getByLabel("Domain", { exact: true }).fill(serviceUrl);
  await dialog.getByRole("button", { name: "Add Account" }).click();
  await page.waitForURL(/\/dashboard\/[0-9a-f-]{36}$/);
}

export function builtPageScript() {
  const html = readFileSync(join(sourceDir, "ui/dist/index.html"), "utf8");
  const match = /src="(\/assets\/[^"]+\.js)"/.exec(html);
  if (!match) throw new Error("ui/dist/index.html names no script: build the page (npm run build in ui/)");
  return match[1];
}
