// The page's journeys in Debian's chromium against quorvel-e2e-host (the real core behind the
// window's capability check), with a loopback stand-in for the licensing service.
//
//   node journeys.mjs --host PATH/quorvel-e2e-host --artifacts DIR
//
// One page load from first start to the last account removed; a screenshot of each screen
// goes to DIR/e2e/. Exits non-zero naming the step that failed.

import assert from "node:assert/strict";
import { mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { argument, builtPageScript, startBrowser, startHost, startStandIn, until } from "./harness.mjs";

const hostPath = argument("host");
const shots = join(argument("artifacts"), "e2e");
rmSync(shots, { recursive: true, force: true });
mkdirSync(shots, { recursive: true });

// Nothing here may hang a test run.
setTimeout(() => {
  console.error("journeys: gave up after 290 s");
  process.exit(1);
}, 290000).unref();

const uuid = "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}";
const accounts = {
  first: { name: "Acme Production", account_id: "acme-prod", token: "prod-tok-7f3a9c2e51" },
  second: { name: "Beta Staging", account_id: "beta-staging", token: "stage-tok-b81d04aa6e" },
};

const standIn = await startStandIn();
const host = await startHost(hostPath, standIn.url);
const browser = await startBrowser();
const page = await browser.context.newPage();
const pageErrors = [];
page.on("pageerror", (e) => pageErrors.push(String(e)));
const consoleLines = [];
page.on("console", (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
// Everything the native side sent the page, to look for secrets in it.
const answers = [];
const traffic = [];
page.on("response", (response) => {
  if (!response.url().includes("/__e2e/")) return;
  const body = response.text().catch(() => "");
  answers.push(body);
  const sent = response.request().postData();
  void body.then((b) => traffic.push(`${sent ?? response.url().replace(/.*\//, "")}\n  -> ${b}`));
});

let shot = 0;
async function screenshot(name) {
  shot += 1;
  await page.screenshot({ path: join(shots, `${String(shot).padStart(2, "0")}-${name}.png`) });
}
async function hostLog() {
  const response = await fetch(`${host.url}__e2e/log`);
  return response.json();
}
async function switches() {
  return (await hostLog()).tracked.filter((t) => t.eventName === "Account Switched").length;
}
async function fillAccount(dialog, account, domain) {
  await dialog.getByLabel("Name", { exact: true }).fill(account.name);
  await dialog.getByLabel("Account ID", { exact: true }).fill(account.account_id);
  await dialog.getByLabel("API Token", { exact: true }).fill(account.token);
  await dialog.getByLabel("Domain", { exact: true }).fill(domain);
  await dialog.getByRole("button", { name: "Add Account" }).click();
  await dialog.waitFor({ state: "hidden" });
}
const switcher = () => page.getByRole("combobox");
const settingsLink = () => page.getByRole("link", { name: "Settings" });

const steps = [];
const step = (name, body) => steps.push({ name, body });
let firstId;
let secondId;

step("the host serves the page built in ui/dist", async () => {
  const html = await (await fetch(host.url)).text();
  assert.ok(
    html.includes(builtPageScript()),
    "quorvel-e2e-host embeds another page than ui/dist: build the page, then the host (cmake --build)",
  );
});

step("first start shows the welcome page", async () => {
  await page.goto(host.url);
  await page.getByRole("heading", { name: "Welcome to Quorvel" }).waitFor();
  await page.getByRole("button", { name: "Connect Your First Account" }).waitFor();
  assert.equal(new URL(page.url()).pathname, "/");
  await screenshot("welcome");
});

step("the add-account form says what is missing or wrong", async () => {
  await page.getByRole("button", { name: "Connect Your First Account" }).click();
  const dialog = page.getByRole("dialog", { name: "Add New Account" });
  await dialog.waitFor();
  await dialog.getByLabel("Domain", { exact: true }).fill("not a url");
  await dialog.getByRole("button", { name: "Add Account" }).click();
  for (const text of ["Name is required", "Account ID is required", "Token is required", "Must be a valid URL"])
    await dialog.getByText(text, { exact: true }).waitFor();
  await screenshot("add-account-validation");
  // Fixing one field clears its text only.
  await dialog.getByLabel("Name", { exact: true }).fill(accounts.first.name);
  await dialog.getByText("Name is required", { exact: true }).waitFor({ state: "hidden" });
  await dialog.getByText("Token is required", { exact: true }).waitFor();
});

step("adding an account lands on that account's dashboard", async () => {
  const dialog = page.getByRole("dialog", { name: "Add New Account" });
  await fillAccount(dialog, accounts.first, standIn.url);
  await page.waitForURL(new RegExp(`/dashboard/${uuid}$`));
  firstId = new URL(page.url()).pathname.split("/")[2];
  await page.getByRole("heading", { name: "Dashboard" }).waitFor();
  await switcher().getByText(accounts.first.name).waitFor();
  await screenshot("dashboard");
});

step("a second account joins without taking over", async () => {
  await settingsLink().click();
  await page.waitForURL(`**/dashboard/${firstId}/settings`);
  await switcher().click();
  await page.getByRole("menuitem", { name: "Add Account" }).click();
  const dialog = page.getByRole("dialog", { name: "Add New Account" });
  await fillAccount(dialog, accounts.second, standIn.url);
  await page.waitForURL(`**/dashboard/${firstId}`);
  await switcher().getByText(accounts.first.name).waitFor();
});

step("the switcher keeps the sub-path and records the switch", async () => {
  await settingsLink().click();
  await page.waitForURL(`**/dashboard/${firstId}/settings`);
  // The page may already have tracked a switch of its own: when the account list refreshes
  // before the active account, it selects the first account itself.
  const switchesBefore = await switches();
  await switcher().click();
  await screenshot("account-switcher");
  await page.getByRole("menuitem", { name: new RegExp(accounts.second.name) }).click();
  await page.waitForURL((url) => new RegExp(`^/dashboard/${uuid}/settings$`).test(url.pathname) && !url.pathname.includes(firstId));
  secondId = new URL(page.url()).pathname.split("/")[2];
  assert.notEqual(secondId, firstId);
  await page.getByText(accounts.second.account_id, { exact: true }).first().waitFor();
  await switcher().getByText(accounts.second.name).waitFor();
  await screenshot("switched-settings");
  // Tracking does not hold up the page: give it a moment to arrive.
  await until(async () => (await switches()) > switchesBefore);
  assert.equal(await switches(), switchesBefore + 1);
});

step("removing the active account falls back to the other one", async () => {
  await page.getByRole("button", { name: "Delete Account" }).click();
  const confirm = page.getByRole("alertdialog", { name: "Are you absolutely sure?" });
  await confirm.getByText(`"${accounts.second.name}"`).waitFor();
  await screenshot("delete-confirmation");
  await confirm.getByRole("button", { name: "Delete Account" }).click();
  await page.waitForURL(`**/dashboard/${firstId}`);
  await switcher().getByText(accounts.first.name).waitFor();
  await screenshot("after-first-removal");
});

step("removing the last account returns to the welcome page", async () => {
  await settingsLink().click();
  await page.waitForURL(`**/dashboard/${firstId}/settings`);
  await page.getByRole("button", { name: "Delete Account" }).click();
  const confirm = page.getByRole("alertdialog", { name: "Are you absolutely sure?" });
  await confirm.getByRole("button", { name: "Delete Account" }).click();
  await page.getByRole("heading", { name: "Welcome to Quorvel" }).waitFor();
  assert.equal(new URL(page.url()).pathname, "/");
  await screenshot("welcome-again");
});

step("the host saw one window-show call and nothing refused or reported", async () => {
  const log = await hostLog();
  assert.deepEqual(log.window_show, [{ label: "main" }]);
  // Adding and removing accounts track nothing; only switches do.
  assert.deepEqual([...new Set(log.tracked.map((t) => t.eventName))], ["Account Switched"]);
  assert.deepEqual(log.refused, []);
  assert.deepEqual(log.crash_reports, []);
  assert.deepEqual(pageErrors, []);
});

step("no token reached the page and nothing left 127.0.0.1", async () => {
  const bodies = await Promise.all(answers);
  assert.ok(bodies.length > 0);
  for (const account of Object.values(accounts))
    assert.ok(!bodies.some((b) => b.includes(account.token)), `an answer to the page carried the token of ${account.name}`);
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
await standIn.close();
if (failed) {
  console.log(`--- last host traffic ---\n${traffic.slice(-24).join("\n")}`);
  console.log(`--- page console ---\n${consoleLines.join("\n")}`);
  console.log(`--- quorvel-e2e-host log ---\n${host.log()}`);
  process.exit(1);
}
console.log(`journeys: ${steps.length} steps passed; screenshots in ${shots}`);
