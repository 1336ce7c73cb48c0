// The licences screen against the stateful stand-in of the licensing service: more licences
// than one page and more products, policies and users than the short lists that name them.
//
//   node tests/e2e/screens/licenses.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node tests/e2e/screens/licenses.mjs --host PATH/quorvel-e2e-host --artifacts DIR
//
// Exits non-zero naming the step that failed.

import assert from "node:assert/strict";
import { chooseExpiry, expiryReading, messageUnder, readsNoExpiry } from "../fields.mjs";
import { chooseOption } from "../select.mjs";
import { builtPageScript, until } from "../harness.mjs";
import { account as firstAccount, openScreenSession } from "../screen_session.mjs";

const session = await openScreenSession("licenses");
const { service, page, step, screenshot } = session;
const accounts = {
  first: firstAccount,
  second: { name: "Beta Staging", account_id: "beta-staging", token: "stage-tok-9e02b7c4f1" },
};

// The stand-in lists newest first, so whatever is added first lies beyond the first 20.
const { relation } = service;
const products = Array.from({ length: 25 }, (_, i) =>
  service.add("products", { attributes: { name: `Product ${String(i + 1).padStart(2, "0")}` } }),
);
const oldProduct = products[0];
const newProduct = products[24];
const legacyPlan = service.add("policies", {
  attributes: { name: "Legacy Plan" },
  relationships: { product: relation("products", oldProduct.id) },
});
const plans = Array.from({ length: 21 }, (_, i) =>
  service.add("policies", {
    attributes: { name: `Plan ${String(i + 1).padStart(2, "0")}` },
    relationships: { product: relation("products", newProduct.id) },
  }),
);
const plan = plans[20];
const oldUser = service.add("users", { attributes: { email: "oldest@example.test" } });
const users = Array.from({ length: 21 }, (_, i) =>
  service.add("users", { attributes: { email: `user${String(i + 1).padStart(2, "0")}@example.test` } }),
);
const listedUser = users[20];

const licence = (name, policy, owner, attributes = {}) =>
  service.add("licenses", {
    attributes: { name, ...attributes },
    relationships: { policy: relation("policies", policy.id), owner: relation("users", owner?.id) },
  });
const bulk = Array.from({ length: 20 }, (_, i) => licence(`Bulk ${String(i + 1).padStart(2, "0")}`, plans[0], users[4]));
const legacy = licence("Legacy Licence", legacyPlan, oldUser);
const locked = licence("Locked Licence", plan, listedUser);
licence("Guarded Licence", plan, listedUser, { protected: true });
licence("Revoke Me", plan, listedUser);
licence("Delete Me", plan, listedUser);
const suspendMe = licence("Suspend Me", plan, listedUser);

// What the page asked of the native side, by procedure.
const inputs = (path) =>
  session
    .rpcCalls()
    .filter((c) => c.params.path === path)
    .map((c) => c.params.input);

const tracked = async (name) => (await session.tracked()).filter((event) => event === name).length;
/** Waits for analytics to arrive (it never holds up the page) and checks the count stays put. */
async function expectTracked(name, count) {
  await until(async () => (await tracked(name)) >= count);
  await page.waitForTimeout(300);
  assert.equal(await tracked(name), count, `"${name}" recorded ${await tracked(name)} times`);
}
const row = (name) => page.getByRole("row").filter({ has: page.getByText(name, { exact: true }) });
async function openMenu(name) {
  await row(name).getByRole("button", { name: "Open menu" }).click();
  const menu = page.getByRole("menu");
  await menu.waitFor();
  return menu;
}
async function closeMenu() {
  await page.keyboard.press("Escape");
  await page.getByRole("menu").waitFor({ state: "hidden" });
}
const toast = (text) => page.locator("[data-sonner-toast]").filter({ hasText: text });
const usersAsked = (user) => service.sent("GET", new RegExp(`/users/${user.id}$`)).length;
const switcher = () => page.getByRole("combobox").filter({ hasText: /Acme Production|Beta Staging/ });

async function addAccount(account) {
  const dialog = page.getByRole("dialog", { name: "Add New Account" });
  await dialog.waitFor();
  await dialog.getByLabel("Name", { exact: true }).fill(account.name);
  await dialog.getByLabel("Account ID", { exact: true }).fill(account.account_id);
  await dialog.getByLabel("API Token", { exact: true }).fill(account.token);
  await dialog.getByLabel("Domain", { exact: true }).fill(service.url);
  await dialog.getByRole("button", { name: "Add Account" }).click();
  await dialog.waitFor({ state: "hidden" });
}

step("the page served is the one built in ui/dist", async () => {
  const html = await session.servedPage();
  assert.ok(html.includes(builtPageScript()), "the program embeds another page than ui/dist: rebuild it");
});

step("an added account shows its licences with product, policy and owner names", async () => {
  await session.signIn("licenses");
  await page.getByText("All Licenses", { exact: true }).waitFor();
  const fresh = row("Suspend Me");
  await fresh.getByText("Product 25", { exact: true }).waitFor();
  await fresh.getByText("Plan 21", { exact: true }).waitFor();
  await fresh.getByText(listedUser.attributes.email, { exact: true }).waitFor();
  await fresh.getByText("Active", { exact: true }).waitFor();
  await screenshot("licences");
});

step("names beyond the first 20 come from every product and policy, and an unlisted owner by id", async () => {
  const old = row("Legacy Licence");
  await old.getByText("Product 01", { exact: true }).waitFor();
  await old.getByText("Legacy Plan", { exact: true }).waitFor();
  await old.getByText("oldest@example.test", { exact: true }).waitFor();
  // Products and policies are read whole (pages of 100), so no name needs a call of its own.
  assert.equal(service.sent("GET", new RegExp(`/products/${oldProduct.id}$`)).length, 0);
  assert.equal(service.sent("GET", new RegExp(`/policies/${legacyPlan.id}$`)).length, 0);
  assert.equal(usersAsked(oldUser), 1);
  assert.equal(service.sent("GET", new RegExp(`/products/${newProduct.id}$`)).length, 0);
  assert.ok(!(await page.getByText("Unknown Product").count()));
});

step("each owner shown is asked for by id once, however many rows show it", async () => {
  // Twenty Bulk licences share one owner, five others another.
  for (const owner of [listedUser, users[4], oldUser]) assert.equal(usersAsked(owner), 1);
  assert.deepEqual(inputs("user.get_user").sort(), [oldUser.id, listedUser.id, users[4].id].sort());
});

step("in the smallest window the list stays inside it with every row menu in reach", async () => {
  // 800 x 600 is the least the window can be made; the licence table is wider than that.
  await page.setViewportSize({ width: 800, height: 600 });
  try {
    // Below 1024px the sidebar folds to its icons; measure once it has.
    await page.locator("[data-slot=sidebar][data-state=collapsed]").waitFor();
    await page.waitForFunction(() => document.getAnimations().length === 0);
    const scroller = page.locator("[data-slot=record-table-scroll]");
    const right = async (locator) => {
      const box = await locator.boundingBox();
      return box.x + box.width;
    };
    assert.ok((await right(page.locator("main"))) <= 800, "the main area is wider than the window");
    assert.ok((await right(page.getByRole("button", { name: "Add License" }))) <= 800, "Add License lies beyond the window");
    // The columns share the card's width (long texts are cut); whatever does not fit scrolls
    // inside the card, never the window.
    const sizes = await scroller.evaluate((el) => ({ scroll: el.scrollWidth, client: el.clientWidth }));
    assert.ok((await right(scroller)) <= 800, "the table's card is wider than the window");
    if (sizes.scroll > sizes.client) await scroller.evaluate((el) => el.scrollTo(el.scrollWidth, 0));
    const menu = row("Suspend Me").getByRole("button", { name: "Open menu" });
    assert.ok((await right(menu)) <= 800, "the row menu cannot be reached");
    await screenshot("smallest-window");
    await scroller.evaluate((el) => el.scrollTo(0, 0));
  } finally {
    await page.setViewportSize({ width: 1340, height: 800 });
  }
});

step("the list loads page by page on scroll", async () => {
  const pages = () => inputs("license.list_licenses").filter((i) => i.page_size === 20 && (i.page_number ?? i.page_cursor));
  assert.deepEqual(
    pages().map((i) => [i.limit, i.page_number, i.page_size]),
    [[null, 1, 20]],
  );
  assert.equal(await row("Bulk 01").count(), 0);
  await page.locator("[data-slot=record-table-scroll]").evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await row("Bulk 01").waitFor();
  // The second page follows the last licence of the first (Bulk 07, the twentieth newest).
  const last = bulk[6].id;
  assert.deepEqual(
    pages().map((i) => [i.page_number, i.page_cursor]),
    [
      [1, null],
      [null, last],
    ],
  );
  const second = service.sent("GET", /\/licenses$/).filter((r) => r.query.get("page[cursor]") === last);
  assert.equal(second.length, 1);
  assert.equal(second[0].query.get("page[size]"), "20");
  assert.equal(second[0].query.get("page[number]"), null);
  await screenshot("second-page");
  await page.locator("[data-slot=record-table-scroll]").evaluate((el) => el.scrollTo(0, 0));
});

step("suspend shows its toast, the Suspended badge, offers Reinstate and records one event", async () => {
  const menu = await openMenu("Suspend Me");
  await menu.getByRole("menuitem", { name: "Suspend" }).click();
  await toast("License suspended successfully").waitFor();
  await row("Suspend Me").getByText("Suspended", { exact: true }).waitFor();
  assert.equal(service.sent("POST", new RegExp(`/licenses/${suspendMe.id}/actions/suspend$`)).length, 1);
  const after = await openMenu("Suspend Me");
  await after.getByRole("menuitem", { name: "Reinstate" }).waitFor();
  assert.equal(await after.getByRole("menuitem", { name: "Suspend" }).count(), 0);
  await screenshot("suspended");
  await closeMenu();
  await expectTracked("License Suspended", 1);
});

step("a refused suspend shows the service's detail and records no event", async () => {
  service.refuse({
    method: "POST",
    path: new RegExp(`/licenses/${locked.id}/actions/suspend$`),
    status: 422,
    detail: "is locked by its policy",
  });
  const menu = await openMenu("Locked Licence");
  await menu.getByRole("menuitem", { name: "Suspend" }).click();
  const error = toast("Failed to suspend license");
  await error.waitFor();
  assert.match(await error.innerText(), /is locked by its policy/);
  await screenshot("suspend-refused");
  await row("Locked Licence").getByText("Active", { exact: true }).waitFor();
  await expectTracked("License Suspended", 1);
});

step("create asks for a policy, then sends the exact create input", async () => {
  await page.getByRole("button", { name: "Add License" }).click();
  const dialog = page.getByRole("dialog", { name: "Create New License" });
  await dialog.getByRole("button", { name: "Create License" }).click();
  await dialog.getByText("Policy is required", { exact: true }).waitFor();
  assert.deepEqual(inputs("license.create_license"), []);
  await screenshot("create-empty");

  await dialog.getByLabel("License Name").fill("Created Licence");
  await chooseOption(page, dialog.getByRole("combobox").filter({ hasText: "Select a policy" }), page.getByRole("option", { name: "Plan 21" }));
  await chooseOption(
    page,
    dialog.getByRole("combobox").filter({ hasText: "Select an owner" }),
    page.getByRole("option", { name: listedUser.attributes.email }),
  );
  await chooseExpiry(page, dialog, "2030-01-02T03:04");
  await dialog.getByLabel("Max Machines").fill("5");
  await dialog.getByLabel("Max Users").fill("2");
  await dialog.getByRole("switch").click();
  await dialog.getByLabel("Permissions").fill("read, ,write,");
  await dialog.getByLabel("Metadata (JSON)").fill('{"tier": "gold"}');
  await screenshot("create-filled");
  await dialog.getByRole("button", { name: "Create License" }).click();
  await toast('License "Created Licence" created successfully!').waitFor();
  await dialog.waitFor({ state: "hidden" });

  const expiry = await page.evaluate(() => new Date(2030, 0, 2, 3, 4).toISOString());
  assert.deepEqual(inputs("license.create_license"), [
    {
      policy: plan.id,
      owner: listedUser.id,
      group: null,
      name: "Created Licence",
      key: null,
      expiry,
      max_machines: 5,
      max_cores: null,
      max_uses: null,
      max_processes: null,
      max_users: 2,
      protected: true,
      suspended: null,
      permissions: ["read", "write"],
      metadata: { tier: "gold" },
    },
  ]);
  const [created] = service.sent("POST", /\/licenses$/);
  assert.equal(created.body.data.relationships.policy.data.id, plan.id);
  assert.equal(created.body.data.relationships.owner.data.id, listedUser.id);
  assert.equal(created.body.data.attributes.maxMachines, 5);
  await row("Created Licence").waitFor();
  await expectTracked("License Created", 1);
});

for (const [action, name, title, confirm, success, event] of [
  ["Revoke", "Revoke Me", "Revoke License", "Yes, Revoke License", "License revoked successfully", "License Revoked"],
  ["Delete License", "Delete Me", "Delete License", "Yes, Delete License", "License deleted successfully", "License Deleted"],
]) {
  step(`${title.toLowerCase()} needs the name typed exactly`, async () => {
    const menu = await openMenu(name);
    await menu.getByRole("menuitem", { name: action, exact: true }).click();
    const dialog = page.getByRole("dialog", { name: title });
    const input = dialog.getByPlaceholder("Enter license name or ID");
    const button = dialog.getByRole("button", { name: confirm });
    await input.fill(name.toLowerCase());
    assert.equal(await button.isDisabled(), true, "a name in the wrong case confirms nothing");
    await input.fill(`  ${name} `);
    assert.equal(await button.isDisabled(), false);
    await screenshot(`${event.toLowerCase().replace(" ", "-")}-typed`);
    await button.click();
    await toast(success).waitFor();
    await dialog.waitFor({ state: "hidden" });
    await row(name).waitFor({ state: "detached" });
    await expectTracked(event, 1);
  });
}

step("a protected licence offers no delete", async () => {
  await row("Guarded Licence").getByText("Protected", { exact: true }).waitFor();
  const menu = await openMenu("Guarded Licence");
  await menu.getByRole("menuitem", { name: "Revoke" }).waitFor();
  assert.equal(await menu.getByRole("menuitem", { name: "Delete License" }).count(), 0);
  await screenshot("protected-menu");
  await closeMenu();
});

step("details show the licence whole", async () => {
  const menu = await openMenu("Legacy Licence");
  await menu.getByRole("menuitem", { name: "View Details" }).click();
  const dialog = page.getByRole("dialog", { name: "License Details" });
  await dialog.getByText(legacy.attributes.key, { exact: true }).waitFor();
  await dialog.getByText("Product 01", { exact: true }).waitFor();
  await dialog.getByText("Legacy Plan", { exact: true }).waitFor();
  // An owner beyond the first page of users is looked up by id, as the table does.
  await dialog.getByText("oldest@example.test", { exact: true }).waitFor();
  await screenshot("details");
  await dialog.getByRole("button", { name: "Close" }).last().click();
  await dialog.waitFor({ state: "hidden" });
});

// What the expiry field shows in the engine at hand: "No expiry" or the date, never both.
async function expectNoExpiry(dialog, yes) {
  let reading;
  const settled = await until(async () => {
    reading = await readsNoExpiry(dialog);
    return reading.noExpiry === yes;
  });
  assert.ok(settled, `the expiry field ${yes ? "does not read" : "reads"} "No expiry": ${JSON.stringify(reading)}`);
}

step("an empty expiry reads No expiry in Add License; a set one shows its date instead", async () => {
  await page.getByRole("button", { name: "Add License" }).click();
  const dialog = page.getByRole("dialog", { name: "Create New License" });
  await dialog.getByLabel("Expiry Date").waitFor();
  await expectNoExpiry(dialog, true);
  await screenshot("create-no-expiry");
  await chooseExpiry(page, dialog, "2031-03-04T05:06");
  await expectNoExpiry(dialog, false);
  const reading = await expiryReading(dialog);
  assert.equal(reading.text, "Mar 4, 2031, 05:06", `the set expiry is not shown: ${JSON.stringify(reading)}`);
  await screenshot("create-expiry-set");
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await dialog.waitFor({ state: "hidden" });
});

// Chromium keeps the letters out of a number field; WebKitGTK lets them in.
if (session.engine === "webkit") step("letters typed into Max Machines are refused under the field and nothing is sent", async () => {
  const before = service.sent("POST", /\/licenses$/).length;
  const procedures = inputs("license.create_license").length;
  await page.getByRole("button", { name: "Add License" }).click();
  const dialog = page.getByRole("dialog", { name: "Create New License" });
  await chooseOption(page, dialog.getByRole("combobox").filter({ hasText: "Select a policy" }), page.getByRole("option", { name: "Plan 21" }));
  await dialog.getByLabel("Max Machines").fill("5x");
  await dialog.getByRole("button", { name: "Create License" }).click();
  assert.match(await messageUnder(dialog, "Max Machines", /number/i), /number/i);
  await screenshot("max-machines-refused");
  await page.waitForTimeout(300);
  assert.equal(service.sent("POST", /\/licenses$/).length, before, "a create reached the service");
  assert.equal(inputs("license.create_license").length, procedures, "a create was asked of the native side");
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await dialog.waitFor({ state: "hidden" });
});

step("Edit License reads No expiry for a licence without one and the date for one with it", async () => {
  for (const [name, none] of [
    ["Legacy Licence", true],
    ["Created Licence", false],
  ]) {
    const menu = await openMenu(name);
    await menu.getByRole("menuitem", { name: "Edit License" }).click();
    const dialog = page.getByRole("dialog", { name: "Edit License" });
    await dialog.getByLabel("Expiry Date").waitFor();
    await expectNoExpiry(dialog, none);
    if (!none) assert.equal((await expiryReading(dialog)).text, "Jan 2, 2030, 03:04", "the stored expiry is not shown");
    await screenshot(`edit-${none ? "no-expiry" : "expiry"}`);
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "hidden" });
  }
});

step("a status filter shows 1 filter and survives an account switch", async () => {
  await chooseOption(page, page.getByRole("combobox", { name: "Filter by status" }), page.getByRole("option", { name: "Suspended" }));
  await page.getByText("1 filter", { exact: true }).waitFor();
  await row("Bulk 20").waitFor({ state: "detached" });
  await row("Suspend Me").waitFor();
  const filtered = service.sent("GET", /\/accounts\/acme-prod\/licenses$/).filter((r) => r.query.get("status") === "suspended");
  assert.ok(filtered.length >= 1);
  await screenshot("status-filter");

  await switcher().click();
  await page.getByRole("menuitem", { name: "Add Account" }).click();
  await addAccount(accounts.second);
  await switcher().click();
  await page.getByRole("menuitem", { name: new RegExp(accounts.second.name) }).click();
  await switcher().getByText(accounts.second.name).waitFor();
  // Adding an account lands on the dashboard; the filter record stays as it was.
  await page.getByRole("link", { name: "Licenses", exact: true }).click();
  await page.waitForURL(/\/licenses$/);
  await page.getByText("1 filter", { exact: true }).waitFor();
  await page.getByText("No licenses found", { exact: true }).waitFor();
  const other = service.sent("GET", /\/accounts\/beta-staging\/licenses$/);
  assert.ok(other.length >= 1);
  assert.ok(other.every((r) => r.query.get("status") === "suspended"));
  await screenshot("filter-after-switch");
});

step("the host saw nothing refused", async () => {
  assert.deepEqual((await session.hostLog()).refused, []);
});

await session.run();
