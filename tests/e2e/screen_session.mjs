// What every record screen's journey shares: quorvel-e2e-host in front of the stateful stand-in,
// chromium with screenshots into DIR/e2e-<kind>/, an account connected to the stand-in, the
// analytics events read from the host's recorder, and the steps run in order until one fails.
//
//   const session = await openScreenSession("machines", service);
//   session.step("...", async () => { ... });
//   await session.run();

import assert from "node:assert/strict";
import { mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { argument, startBrowser, startHost } from "./harness.mjs";

export async function openScreenSession(kind, service) {
  const shots = join(argument("artifacts"), `e2e-${kind}`);
  rmSync(shots, { recursive: true, force: true });
  mkdirSync(shots, { recursive: true });
  // Nothing here may hang a test run.
  setTimeout(() => {
    console.error(`${kind}: gave up after 150 s`);
    process.exit(1);
  }, 150000).unref();

  const host = await startHost(argument("host"), service.url);
  const browser = await startBrowser();
  const page = await browser.context.newPage();
  const pageErrors = [];
  page.on("pageerror", (e) => pageErrors.push(String(e)));

  let shot = 0;
  const screenshot = async (name) => {
    shot += 1;
    await page.screenshot({ path: join(shots, `${String(shot).padStart(2, "0")}-${name}.png`) });
  };

  /** The record events the page recorded, in order (account switches left out). */
  const tracked = async () => {
    const log = await (await fetch(`${host.url}__e2e/log`)).json();
    return log.tracked.map((t) => t.eventName).filter((name) => name !== "Account Switched");
  };

  /** Waits for `expected` (tracking never holds the page up), then a moment more to see any extra. */
  const expectTracked = async (expected) => {
    for (let i = 0; i < 50 && (await tracked()).length < expected.length; i += 1) await page.waitForTimeout(100);
    await page.waitForTimeout(300);
    assert.deepEqual(await tracked(), expected);
  };

  /** A toast with exactly this text. */
  const toast = (text) => page.locator("[data-sonner-toast]").getByText(text, { exact: true });

  /** Adds the stand-in's account through the welcome page and opens the screen from the sidebar. */
  const connect = async ({ account, linkName }) => {
    await page.goto(host.url);
    await page.getByRole("button", { name: "Connect Your First Account" }).click();
    const dialog = page.getByRole("dialog", { name: "Add New Account" });
    await dialog.getByLabel("Name", { exact: true }).fill("Acme Production");
    await dialog.getByLabel("Account ID", { exact: true }).fill(account);
    await dialog.getByLabel("API Token", { exact: true }).fill(`tok-${kind}-e2e`);
    await dialog.getByLabel("Domain", { exact: true }).fill(service.url);
    await dialog.getByRole("button", { name: "Add Account" }).click();
    await page.getByRole("heading", { name: "Dashboard" }).waitFor();
    await page.getByRole("link", { name: linkName }).click();
  };

  const steps = [];
  const step = (name, body) => steps.push({ name, body });

  const run = async () => {
    step("nothing failed in the page and nothing left 127.0.0.1", async () => {
      assert.deepEqual(pageErrors, []);
      assert.deepEqual(browser.blocked, []);
    });
    let failed = false;
    for (const { name, body } of steps) {
      try {
        await body();
        console.log(`ok - ${name}`);
      } catch (e) {
        failed = true;
        console.log(`not ok - ${name}\n${e?.stack ?? e}`);
        await screenshot("failure").catch(() => {});
        break;
      }
    }
    await browser.close();
    await host.stop();
    await service.close();
    if (failed) {
      console.log(`--- page errors ---\n${pageErrors.join("\n")}`);
      console.log(`--- quorvel-e2e-host log ---\n${host.log()}`);
      process.exit(1);
    }
    console.log(`${kind}: ${steps.length} steps passed; screenshots in ${shots}`);
  };

  return { page, host, browser, screenshot, tracked, expectTracked, toast, connect, step, run };
}
