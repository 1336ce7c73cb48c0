// The page's journeys with the real core behind the window's capability check, from first
// start to the last account removed, against a loopback stand-in for the licensing service.
//
//   node journeys.mjs --console PATH/quorvel-webdriver-console --artifacts DIR   (WebKitGTK)
//   node journeys.mjs --host PATH/quorvel-e2e-host --artifacts DIR               (chromium)
//
// One page load from first start to the last account removed; a screenshot of each screen
// goes to DIR/webkit-journeys/ or DIR/e2e-journeys/. Exits non-zero naming the step that failed.

import assert from "node:assert/strict";
import { builtPageScript, until } from "./harness.mjs";
import { account, openScreenSession } from "./screen_session.mjs";

const uuid = "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}";
const accounts = {
  first: account,
  second: { name: "Beta Staging", account_id: "beta-staging", token: "stage-tok-b81d04aa6e" },
};

const session = await openScreenSession("journeys");
const { page, step, screenshot, hostLog } = session;
const standIn = session.service;
const pathOf = async () => new URL(await page.url()).pathname;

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

let firstId;
let secondId;

step("the page served is the one built in ui/dist", async () => {
  const html = await session.servedPage();
  assert.ok(html.includes(builtPageScript()), "the program embeds another page than ui/dist: build the page, then the program");
});

step("first start shows the welcome page", async () => {
  await page.goto(session.address);
  await page.getByRole("heading", { name: "Welcome to Quorvel" }).waitFor();
  await page.getByRole("button", { name: "Connect Your First Account" }).waitFor();
  assert.equal(await pathOf(), "/");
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
  firstId = (await pathOf()).split("/")[2];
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
  secondId = (await pathOf()).split("/")[2];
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
  assert.equal(await pathOf(), "/");
  await screenshot("welcome-again");
});

step("the host saw one window-show call and nothing refused or reported", async () => {
  const log = await hostLog();
  // The browser host records the page's call; the window maps once and stays shown.
  if (session.engine === "webkit") assert.equal(log.window_mapped.length, 1);
  else assert.deepEqual(log.window_show, [{ label: "main" }]);
  // Adding and removing accounts track nothing; only switches do.
  assert.deepEqual([...new Set(log.tracked.map((t) => t.eventName))], ["Account Switched"]);
  assert.deepEqual(log.refused, []);
  assert.deepEqual(log.crash_reports, []);
});

step("no token reached the page", async () => {
  const bodies = await session.answers();
  assert.ok(bodies.length > 0);
  for (const account of Object.values(accounts))
    assert.ok(!bodies.some((b) => b.includes(account.token)), `an answer to the page carried the token of ${account.name}`);
});

await session.run();
