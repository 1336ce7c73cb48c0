// What every record screen's journey shares: the stateful stand-in of the licensing service,
// one account added through the page, named steps with screenshots, and the engine:
//
//   --console PATH/quorvel-webdriver-console   the console's own WebKitGTK window under Xvfb,
//                                              driven by WebKitWebDriver (screenshots in
//                                              ARTIFACTS/webkit-<screen>/)
//   --host PATH/quorvel-e2e-host                Debian's chromium against the browser test host
//                                              (screenshots in ARTIFACTS/e2e-<screen>/)
//
//   const s = await openScreenSession("products", { apiVersion: "1.8" });
//   s.step("...", async () => { ... });
//   await s.run();

import { mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { addAccountThroughPage, argument, startBrowser, startHost } from "./harness.mjs";
import { startService } from "./service.mjs";
import { consoleUrl, startConsoleWindow } from "./webkit.mjs";

export const account = { name: "Acme Production", account_id: "acme-prod", token: "prod-tok-7f3a9c2e51" };

/** Which engine this run drives: "webkit" (the console's window) or "chromium". */
export const engine = process.argv.includes("--console") ? "webkit" : "chromium";

/** Chromium against quorvel-e2e-host: what the host and the browser tell. */
async function openChromium(service) {
  const host = await startHost(argument("host"), service.url);
  const browser = await startBrowser();
  const page = await browser.context.newPage();
  const pageErrors = [];
  const consoleLines = [];
  const rpcCalls = [];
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
  // Everything the native side sent the page, to look for secrets in it.
  const answers = [];
  page.on("response", (response) => {
    if (response.url().includes("/__e2e/")) answers.push(response.text().catch(() => ""));
  });
  page.on("request", (request) => {
    if (!request.url().endsWith("/__e2e/invoke")) return;
    const body = JSON.parse(request.postData() ?? "{}");
    if (body.args?.event !== "rpc:transport") return;
    // The page emits its payload as JSON text (numbers keep their digits).
    const text = body.args.payloadText;
    rpcCalls.push(typeof text === "string" ? JSON.parse(text) : body.args.payload);
  });
  /** What the host recorded: tracked events, crash reports, window-show calls, refused commands. */
  const hostLog = async () => (await fetch(`${host.url}__e2e/log`)).json();
  return {
    page,
    address: host.url,
    hostLog,
    rpcCalls: () => rpcCalls,
    answers: () => Promise.all(answers),
    pageErrors: () => pageErrors,
    offsite: () => browser.blocked,
    consoleLines,
    servedPage: async () => (await fetch(host.url)).text(),
    close: async () => {
      await browser.close();
      await host.stop();
    },
    log: () => `--- quorvel-e2e-host log ---\n${host.log()}`,
  };
}

/** The uncaught errors among the crash reports the page handed over. */
function uncaught(reports) {
  const errors = [];
  for (const report of reports) {
    if (report.command !== "plugin:sentry|envelope") continue;
    for (const line of String(report.args?.envelope ?? "").split("\n")) {
      let item;
      try {
        item = JSON.parse(line);
      } catch {
        continue;
      }
      for (const e of item?.exception?.values ?? [])
        if (e.mechanism?.handled === false) errors.push(`${e.type}: ${e.value} at ${JSON.stringify(e.stacktrace?.frames?.slice(-3))} (${item.request?.url})`);
    }
  }
  return errors;
}

/** The console's own window: what it recorded is read back from its record file. */
async function openWebKit(service) {
  const window = await startConsoleWindow(argument("console"), service.url);
  const { page } = window;
  return {
    page,
    address: consoleUrl,
    hostLog: async () => window.recorded(),
    rpcCalls: () => window.recorded().rpc_calls,
    answers: async () => window.recorded().rpc_answers,
    // The crash reporter's page script reports every uncaught error and rejected promise; the
    // page's own reports of failures it handled (a refused create) are not errors of the page.
    pageErrors: () => uncaught(window.recorded().crash_reports),
    offsite: () => window.recorded().offsite,
    // WebKitWebDriver has no console log; the console's own log is shown on failure.
    consoleLines: [],
    servedPage: async () => page.evaluate(async () => (await fetch("/")).text()),
    close: () => window.close(),
    log: () => `--- WebKitWebDriver and console log ---\n${window.log()}`,
  };
}

export async function openScreenSession(kind, { apiVersion } = {}) {
  const shots = join(argument("artifacts"), `${engine === "webkit" ? "webkit" : "e2e"}-${kind}`);
  rmSync(shots, { recursive: true, force: true });
  mkdirSync(shots, { recursive: true });
  // A whole journey ends before ctest's own limit (below it by 10 s), so that its log is kept.
  // The long ones take 2 to 3.5 minutes on a two-core machine: the limit leaves room for a slower one.
  setTimeout(() => {
    console.error(`${kind}: gave up after 590 s`);
    process.exit(1);
  }, 590000).unref();

  const service = await startService({ account: account.account_id, apiVersion });
  const session = engine === "webkit" ? await openWebKit(service) : await openChromium(service);
  const { page } = session;

  let shot = 0;
  const screenshot = async (name) => {
    shot += 1;
    await page.screenshot({ path: join(shots, `${String(shot).padStart(2, "0")}-${name}.png`) });
  };
  /** Analytics events the page recorded, by name. */
  const tracked = async () => (await session.hostLog()).tracked.map((t) => t.eventName);

  /** Adds the account through the page (the stand-in as the service) and opens a screen of its dashboard. */
  const signIn = async (screenPath) => {
    await page.goto(session.address);
    await addAccountThroughPage(page, account, service.url);
    // The dashboard settles before the next address replaces it: a page replaced while it
    // still loads its screens sees those loads fail.
    await page.getByRole("heading", { name: "Dashboard" }).waitFor();
    if (screenPath) await page.goto(`${await page.url()}/${screenPath}`);
  };

  const steps = [];
  const step = (name, body) => steps.push({ name, body });

  const run = async () => {
    let failed = 0;
    const started = Date.now();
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
    if (!failed && session.pageErrors().length > 0) {
      failed = 1;
      console.log(`not ok - the page raised no error\n--- page errors ---\n${session.pageErrors().join("\n")}`);
    }
    if (!failed && session.offsite().length > 0) {
      failed = 1;
      console.log(`not ok - nothing left 127.0.0.1\n${session.offsite().join("\n")}`);
    }
    const log = session.log();
    await session.close();
    await service.close();
    if (failed) {
      console.log(`--- page console ---\n${session.consoleLines.join("\n")}`);
      console.log(`--- last service requests ---`);
      for (const r of service.requests.slice(-12)) console.log(`${r.method} ${r.url} ${JSON.stringify(r.body)}`);
      console.log(log);
    }
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    console.log(`${kind} (${engine}): ${failed ? "failed" : `${steps.length} steps passed`} in ${seconds} s; screenshots in ${shots}`);
    process.exit(failed);
  };

  return {
    engine,
    kind,
    shots,
    service,
    address: session.address,
    page,
    step,
    run,
    screenshot,
    tracked,
    hostLog: session.hostLog,
    rpcCalls: session.rpcCalls,
    answers: session.answers,
    servedPage: session.servedPage,
    signIn,
    consoleLines: session.consoleLines,
  };
}
