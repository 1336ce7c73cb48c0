// Set-up shared by the record screens' journeys (tests/e2e/screens/*.mjs): the stateful stand-in
// of the licensing service, quorvel-e2e-host, chromium, and one account added through the page
// so that every journey starts on that account's dashboard.
//
//   const session = await startScreenSession("webhook-events");
//   session.step("...", async () => { ... session.page ... await session.screenshot("name") });
//   await session.run();

import assert from "node:assert/strict";
import { mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { argument, builtPageScript, startBrowser, startHost } from "./harness.mjs";
import { startService } from "./service.mjs";

export const ACCOUNT = { name: "Acme Production", account_id: "acme-prod", token: "prod-tok-7f3a9c2e51" };

export async function startScreenSession(kind, { timeoutMs = 150000 } = {}) {
  const hostPath = argument("host");
  const shots = join(argument("artifacts"), `e2e-${kind}`);
  rmSync(shots, { recursive: true, force: true });
  mkdirSync(shots, { recursive: true });

  // Nothing here may hang a test run.
  setTimeout(() => {
    console.error(`${kind}: gave up after ${timeoutMs / 1000} s`);
    process.exit(1);
  }, timeoutMs).unref();

  const service = await startService({ account: ACCOUNT.account_id });
  const host = await startHost(hostPath, service.url);
  const browser = await startBrowser();
  const page = await browser.context.newPage();
  const pageErrors = [];
  page.on("pageerror", (e) => pageErrors.push(String(e)));
  const consoleLines = [];
  page.on("console", (m) => consoleLines.push(`${m.type()}: ${m.text()}`));

  let shot = 0;
  const screenshot = async (name) => {
    shot += 1;
    await page.screenshot({ path: join(shots, `${String(shot).padStart(2, "0")}-${name}.png`) });
  };
  const hostLog = async () => (await fetch(`${host.url}__e2e/log`)).json();
  const tracked = async () => (await hostLog()).tracked.map((t) => t.eventName);

  const steps = [];
  const step = (name, body) => steps.push({ name, body });
  const session = {
    service,
    host,
    browser,
    page,
    pageErrors,
    consoleLines,
    accountPath: "",
    screenshot,
    hostLog,
    tracked,
    step,
    /** Goes to one screen of the account's dashboard through the sidebar link. */
    async open(linkName, suffix) {
      await page.getByRole("link", { name: linkName, exact: true }).click();
      await page.waitForURL(`**${session.accountPath}/${suffix}`);
    },
    run: () => runSteps(kind, session, steps),
  };

  step("the host serves the page built in ui/dist", async () => {
    const html = await (await fetch(host.url)).text();
    assert.ok(html.includes(builtPageScript()), "quorvel-e2e-host embeds another page than ui/dist: rebuild the host");
  });

  step("an account is added and its dashboard shows", async () => {
    await page.goto(host.url);
    await page.getByRole("button", { name: "Connect Your First Account" }).click();
    const dialog = page.getByRole("dialog", { name: "Add New Account" });
    await dialog.getByLabel("Name", { exact: true }).fill(ACCOUNT.name);
    await dialog.getByLabel("Account ID", { exact: true }).fill(ACCOUNT.account_id);
    await dialog.getByLabel("API Token", { exact: true }).fill(ACCOUNT.token);
    await dialog.getByLabel("Domain", { exact: true }).fill(service.url);
    await dialog.getByRole("button", { name: "Add Account" }).click();
    await page.waitForURL(/\/dashboard\/[^/]+$/);
    session.accountPath = new URL(page.url()).pathname;
    await page.getByRole("heading", { name: "Dashboard" }).waitFor();
  });

  return session;
}

async function runSteps(kind, session, steps) {
  let failed = false;
  for (const { name, body } of steps) {
    try {
      await body();
      console.log(`ok - ${name}`);
    } catch (e) {
      failed = true;
      console.log(`not ok - ${name}\n${e?.stack ?? e}`);
      await session.screenshot("failure").catch(() => {});
      break;
    }
  }
  if (!failed) {
    // Every journey ends clean: no script error, no refused command, nothing beyond 127.0.0.1.
    try {
      const log = await session.hostLog();
      assert.deepEqual(log.refused, [], "the host refused a command of the page");
      assert.deepEqual(session.pageErrors, [], "the page raised an error");
      assert.deepEqual(session.browser.blocked, [], "the page reached beyond 127.0.0.1");
      console.log("ok - nothing refused, raised or sent beyond 127.0.0.1");
    } catch (e) {
      failed = true;
      console.log(`not ok - nothing refused, raised or sent beyond 127.0.0.1\n${e?.stack ?? e}`);
    }
  }
  await session.browser.close();
  await session.host.stop();
  await session.service.close();
  if (failed) {
    const service = session.service.requests.slice(-20).map((r) => `${r.method} ${r.url} ${JSON.stringify(r.body)}`);
    console.log(`--- last service requests ---\n${service.join("\n")}`);
    console.log(`--- page console ---\n${session.consoleLines.join("\n")}`);
    console.log(`--- quorvel-e2e-host log ---\n${session.host.log()}`);
    process.exit(1);
  }
  console.log(`${kind}: ${steps.length + 1} steps passed`);
}
