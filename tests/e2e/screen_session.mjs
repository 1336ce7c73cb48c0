// What every record screen's journey shares: the stateful stand-in of the licensing service,
// quorvel-e2e-host, chromium, one account added through the page, named steps with screenshots.
//
//   const s = await openScreenSession("products", { apiVersion: "1.8" });
//   s.step("...", async () => { ... });
//   await s.run();

import { mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { argument, startBrowser, startHost } from "./harness.mjs";
import { startService } from "./service.mjs";

export const account = { name: "Acme Production", account_id: "acme-prod", token: "prod-tok-7f3a9c2e51" };

export async function openScreenSession(kind, { apiVersion } = {}) {
  const shots = join(argument("artifacts"), `e2e-${kind}`);
  rmSync(shots, { recursive: true, force: true });
  mkdirSync(shots, { recursive: true });
  setTimeout(() => {
    console.error(`${kind}: gave up after 290 s`);
    process.exit(1);
  }, 290000).unref();

  const service = await startService({ account: account.account_id, apiVersion });
  const host = await startHost(argument("host"), service.url);
  const browser = await startBrowser();
  const page = await browser.context.newPage();
  const pageErrors = [];
  const consoleLines = [];
  page.on("pageerror", (e) => {
    // Chromium reports a resize observation it could not deliver in one frame as an error; it
    // is the browser's notice about layout timing, not a fault of the page.
    if (!/ResizeObserver loop/.test(String(e))) pageErrors.push(String(e));
  });
  page.on("console", (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
  // The page's own alert (a failed delete) must not block it.
  page.on("dialog", (d) => {
    consoleLines.push(`dialog: ${d.message()}`);
    void d.dismiss();
  });

  let shot = 0;
  const screenshot = async (name) => {
    shot += 1;
    await page.screenshot({ path: join(shots, `${String(shot).padStart(2, "0")}-${name}.png`) });
  };
  /** What the host recorded: tracked events, crash reports, window-show calls, refused commands. */
  const hostLog = async () => (await fetch(`${host.url}__e2e/log`)).json();
  /** Analytics events the page recorded, by name. */
  const tracked = async () => (await hostLog()).tracked.map((t) => t.eventName);

  /** Adds the account through the page (the stand-in as the service) and opens a screen of its dashboard. */
  const signIn = async (screenPath) => {
    await page.goto(host.url);
    await page.getByRole("button", { name: "Connect Your First Account" }).click();
    const dialog = page.getByRole("dialog", { name: "Add New Account" });
    await dialog.getByLabel("Name", { exact: true }).fill(account.name);
    await dialog.getByLabel("Account ID", { exact: true }).fill(account.account_id);
    await dialog.getByLabel("API Token", { exact: true }).fill(account.token);
    // The address the host knows as the service's public API: requests go to /v1/accounts/<id>/...
    await dialog.getByLabel("Domain", { exact: true }).fill(service.url);
    await dialog.getByRole("button", { name: "Add Account" }).click();
    await page.waitForURL(/\/dashboard\/[0-9a-f-]{36}$/);
    await page.goto(`${page.url()}/${screenPath}`);
  };

  const steps = [];
  const step = (name, body) => steps.push({ name, body });

  const run = async () => {
    let failed = 0;
    for (const { name, body } of steps) {
      try {
        await body();
        console.log(`ok - ${name}`);
      } catch (e) {
        failed = 1;
        console.log(`not ok - ${name}\n${e?.stack ?? e}`);
        await screenshot("failure").catch(() => {});
        break;
      }
    }
    if (!failed && pageErrors.length > 0) {
      failed = 1;
      console.log(`not ok - the page raised no error\n--- page errors ---\n${pageErrors.join("\n")}`);
    }
    if (!failed && browser.blocked.length > 0) {
      failed = 1;
      console.log(`not ok - nothing left 127.0.0.1\n${browser.blocked.join("\n")}`);
    }
    await browser.close();
    await host.stop();
    await service.close();
    if (failed) {
      console.log(`--- page console ---\n${consoleLines.join("\n")}`);
      console.log(`--- last service requests ---`);
      for (const r of service.requests.slice(-12)) console.log(`${r.method} ${r.url} ${JSON.stringify(r.body)}`);
      console.log(`--- quorvel-e2e-host log ---\n${host.log()}`);
    }
    console.log(`${kind}: ${failed ? "failed" : `${steps.length} steps passed`}; screenshots in ${shots}`);
    process.exit(failed);
  };

  return { service, host, browser, page, step, run, screenshot, tracked, hostLog, signIn, consoleLines };
}
