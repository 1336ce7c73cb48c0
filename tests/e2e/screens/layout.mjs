// The seven record tables and the typed confirmations as a user sees them in the smallest window
// (800 x 600, the window's minimum) and at 1340 x 800, with long names and more records than a
// page at the stand-in: nothing a cell draws leaves its cell, the row menus are free to click,
// the licences leave room for their rows, the dialogs keep their field and buttons in view, and
// a select's list opens above the dialog's buttons.
//
//   node tests/e2e/screens/layout.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node tests/e2e/screens/layout.mjs --host PATH/quorvel-e2e-host --artifacts DIR
//
// Screenshots of every table and dialog at both sizes land in DIR/{webkit,e2e}-layout/.

import assert from "node:assert/strict";
import { listFaults, outOfView, rowsInView, tableFaults } from "../boxes.mjs";
import { builtPageScript } from "../harness.mjs";
import { openScreenSession } from "../screen_session.mjs";

const session = await openScreenSession("layout");
const { service, page, step, screenshot } = session;
const { relation } = service;

const DAY = 86400 * 1000;
const ago = (days) => new Date(Date.now() - days * DAY).toISOString();
const ahead = (days) => new Date(Date.now() + days * DAY).toISOString();
const n2 = (i) => String(i).padStart(2, "0");
const longName = (what, i) => `${what} ${n2(i)} for the Northwind Traders regional operations department`;

// Oldest first: the stand-in lists newest first, so the records added last open each table.
const products = Array.from({ length: 25 }, (_, i) =>
  service.add("products", {
    attributes: {
      name: i % 3 === 0 ? longName("Product", i) : `Product ${n2(i)}`,
      code: i % 2 === 0 ? `northwind-enterprise-suite-${n2(i)}` : null,
      url: i % 2 === 0 ? `https://downloads.northwind.example.test/products/enterprise/suite/${n2(i)}/latest` : null,
      distributionStrategy: ["LICENSED", "OPEN", "CLOSED"][i % 3],
      platforms: ["Windows", "macOS", "Linux", "iOS", "Android"].slice(0, 1 + (i % 5)),
      created: ago(130),
      updated: i % 2 ? ago(35) : ago(120),
    },
  }),
);
const product = products[24];
const policies = Array.from({ length: 25 }, (_, i) =>
  service.add("policies", {
    attributes: {
      name: i % 2 === 0 ? longName("Policy", i) : `Policy ${n2(i)}`,
      duration: [null, 2592000, 31536000, 86400][i % 4],
      strict: true,
      floating: i % 2 === 0,
      protected: i % 3 === 0,
      requireHeartbeat: i % 2 === 1,
      heartbeatDuration: i % 2 === 1 ? 600 : null,
      authenticationStrategy: ["TOKEN", "LICENSE", "SESSION", "MIXED", "NONE"][i % 5],
      expirationStrategy: ["RESTRICT_ACCESS", "REVOKE_ACCESS", "MAINTAIN_ACCESS", "ALLOW_ACCESS"][i % 4],
      maxMachines: i % 3 === 0 ? null : 25,
      created: ago(140),
      updated: i % 2 ? ago(33) : ago(125),
    },
    relationships: { product: relation("products", products[i].id) },
  }),
);
const policy = policies[24];
const users = Array.from({ length: 25 }, (_, i) =>
  service.add("users", {
    attributes: {
      email: i % 2 === 0 ? `first.middle.lastname.${n2(i)}@regional-operations.northwind.example.test` : `user${n2(i)}@example.test`,
      firstName: i % 2 === 0 ? "Maximilian-Alexander" : "Ada",
      lastName: i % 2 === 0 ? `Featherstonehaugh-Worthington ${n2(i)}` : `Lovelace ${n2(i)}`,
      role: ["user", "admin", "developer", "sales-agent", "support-agent", "read-only"][i % 6],
      status: i % 4 === 0 ? "BANNED" : "ACTIVE",
      permissions: i % 2 === 0 ? ["license.read", "license.create", "machine.read", "machine.create", "user.read"] : [],
      created: new Date(2026, 9, 24, 12).toISOString(),
    },
  }),
);

// Three licences that look alike in a list; the one named exactly "Twin 5" is the oldest, so a
// list ranking newest first would offer a look-alike before it.
const twin = (name) =>
  service.add("licenses", {
    attributes: { name, created: ago(200) },
    relationships: { policy: relation("policies", policy.id), owner: relation("users", users[1].id) },
  });
const exactTwin = twin("Twin 5");
twin("Twin 5 ");
twin("Twin 5\u00a0");

const licence = (name, i, attributes = {}) =>
  service.add("licenses", {
    attributes: { name, maxMachines: i % 3 === 0 ? null : 10, expiry: i % 4 === 0 ? null : ahead(300), ...attributes },
    relationships: {
      policy: relation("policies", policies[i % 25].id),
      owner: relation("users", users[(i * 7) % 25].id),
    },
  });
const licences = Array.from({ length: 40 }, (_, i) =>
  licence(i % 2 === 0 ? longName("Licence", i) : `Licence ${n2(i)}`, i, {
    status: i % 5 === 0 ? "SUSPENDED" : i % 7 === 0 ? "EXPIRED" : "ACTIVE",
    suspended: i % 5 === 0,
    protected: i % 3 === 0,
    expiry: i % 7 === 0 ? ago(10) : i % 4 === 0 ? null : ahead(300),
  }),
);
// Deleted through the typed confirmation, one per window size; the zero-width space in the first
// is not typed (a user cannot see it).
const doomedLicences = [licence("Doomed\u200b Licence 800", 2), licence("Doomed Licence 1340", 1)];
const doomedPolicies = [1, 2].map((k) =>
  service.add("policies", {
    attributes: { name: `Doomed policy ${k} of the Northwind Traders regional operations department` },
    relationships: { product: relation("products", product.id) },
  }),
);

Array.from({ length: 30 }, (_, i) =>
  service.add("machines", {
    attributes: {
      fingerprint: i % 2 === 0 ? `${"9f:3c:a1:77:".repeat(8)}${n2(i)}` : `fp-${n2(i)}`,
      name: i % 2 === 0 ? longName("Build machine", i) : `Machine ${n2(i)}`,
      platform: i % 2 === 0 ? "macOS 14.5 Sonoma (Apple Silicon, arm64)" : "Linux",
      cores: [8, 64, 128, null][i % 4],
      heartbeatStatus: ["NOT_STARTED", "ALIVE", "DEAD", "RESURRECTED"][i % 4],
      requireHeartbeat: i % 2 === 0,
      created: new Date(2026, 9, 24, 12).toISOString(),
    },
    relationships: { license: relation("licenses", licences[i].id) },
  }),
);

const endpointUrl = (i) => `https://hooks.regional-operations-${n2(i)}.northwind.example.test/keygen/webhooks/receive?tenant=${n2(i)}`;
const endpoints = Array.from({ length: 25 }, (_, i) =>
  service.add("webhook-endpoints", {
    attributes: {
      url: endpointUrl(i),
      subscriptions:
        i % 3 === 0 ? ["*"] : ["license.created", "license.usage.incremented", "machine.heartbeat.dead", "user.created"].slice(0, 1 + (i % 4)),
      signatureAlgorithm: ["ed25519", "rsa-pss-sha256", "rsa-sha256"][i % 3],
      created: new Date(2026, 9, 24, 12).toISOString(),
    },
  }),
);
const doomedEndpoints = [1, 2].map((k) =>
  service.add("webhook-endpoints", {
    attributes: { url: `https://doomed-${k}.hooks.northwind.example.test/receive`, signatureAlgorithm: "rsa-pss-sha256" },
  }),
);
Array.from({ length: 30 }, (_, i) =>
  service.add("webhook-events", {
    attributes: {
      endpoint: endpoints[i % 25].attributes.url,
      event: ["license.usage.incremented", "machine.heartbeat.resurrected", "license.created"][i % 3],
      status: ["DELIVERED", "FAILED", "DELIVERING"][i % 3],
      lastResponseCode: [200, 503, null][i % 3],
      payload: "{}",
      created: new Date(2026, 9, 24, 12).toISOString(),
    },
  }),
);

const SCREENS = ["products", "policies", "licenses", "machines", "users", "webhook-endpoints", "webhook-events"];
const SIZES = [
  { width: 800, height: 600 },
  { width: 1340, height: 800 },
];
const label = ({ width, height }) => `${width}x${height}`;
let dashboard = "";

async function resize(size) {
  await page.setViewportSize(size);
  // Below 1024px the sidebar folds to its icons; measure once it has settled.
  await page.locator(`[data-slot=sidebar][data-state=${size.width < 1024 ? "collapsed" : "expanded"}]`).waitFor();
  await settle();
}

/** No animation running and two frames drawn. */
async function settle() {
  await page.waitForFunction(() => document.getAnimations().length === 0);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))));
}

/** Opens a list screen and waits for its rows, with every name looked up. */
async function openScreen(kind) {
  await page.goto(`${dashboard}/${kind}`);
  await page.locator("[data-slot=record-table-scroll] tbody tr[data-slot=table-row]").first().waitFor();
  await page.waitForFunction(() => {
    const table = document.querySelector("[data-slot=record-table-scroll]");
    return !!table && !/Loading\.\.\./.test(table.textContent ?? "");
  });
  await settle();
}

const row = (name) => page.getByRole("row").filter({ has: page.getByText(name, { exact: true }) });

async function checkTable(kind, size) {
  const faults = await page.evaluate(tableFaults);
  await screenshot(`${kind}-${label(size)}`);
  assert.deepEqual(faults, [], `${kind} at ${label(size)}:\n${faults.join("\n")}`);
}

step("the page served is the one built in ui/dist", async () => {
  const html = await session.servedPage();
  assert.ok(html.includes(builtPageScript()), "the program embeds another page than ui/dist: rebuild it");
});

step("an added account opens its products", async () => {
  await session.signIn("products");
  dashboard = (await page.url()).replace(/\/products$/, "");
  await page.getByText("All Products", { exact: true }).waitFor();
});

for (const size of SIZES) {
  for (const kind of SCREENS) {
    step(`${kind} at ${label(size)}: every cell draws inside itself and every row menu is free`, async () => {
      await resize(size);
      await openScreen(kind);
      await checkTable(kind, size);
      // The column of names keeps room for a few words, whatever else the table holds.
      const names = await page.evaluate(() => document.querySelector("thead th")?.getBoundingClientRect().width ?? 0);
      assert.ok(names >= 128, `${kind} at ${label(size)}: the names' column is ${names}px wide`);
      if (kind === "licenses" && size.width === 800) {
        const shown = await page.evaluate(rowsInView);
        assert.ok(shown >= 6, `only ${shown} licences in view at 800x600`);
      }
    });
  }
}

/** Checks the open typed confirmation, types `typed` and confirms with Enter. */
async function confirmByEnter(title, typed, size, shot) {
  const dialog = page.getByRole("dialog", { name: title });
  await dialog.waitFor();
  await settle();
  const faults = await page.evaluate(outOfView, ["#confirmation", "[data-slot=typed-confirm-field] label"]);
  const buttons = await page.evaluate(() =>
    [...document.querySelectorAll("[role=dialog] button")].filter((b) => /^(Yes, |Cancel$)/.test(b.textContent)).map((b) => {
      const r = b.getBoundingClientRect();
      // A disabled button lets the pointer through: what is hit is then the panel under it.
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return {
        text: b.textContent,
        inView: r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth,
        free: !!hit && (b.contains(hit) || (b.disabled && hit.contains(b))),
      };
    }),
  );
  await screenshot(shot);
  assert.deepEqual(faults, [], `${title} at ${label(size)}:\n${faults.join("\n")}`);
  assert.equal(buttons.length, 2, `${title}: the confirm and Cancel buttons`);
  for (const b of buttons) assert.ok(b.inView && b.free, `${title} at ${label(size)}: "${b.text}" is not in view and free`);
  const field = dialog.getByRole("textbox");
  // Enter before the text matches does nothing.
  await field.fill(typed.slice(0, -1));
  await page.keyboard.press("Enter");
  await page.waitForTimeout(300);
  assert.ok(await dialog.isVisible(), `${title}: Enter confirmed a text that does not match`);
  await field.fill(typed);
  await page.keyboard.press("Enter");
  await dialog.waitFor({ state: "hidden" });
}

async function openRowMenuItem(name, item) {
  await row(name).getByRole("button", { name: "Open menu" }).click();
  await page.getByRole("menu").waitFor();
  await page.getByRole("menuitem", { name: item }).click();
}

for (const [index, size] of SIZES.entries()) {
  step(`Delete License at ${label(size)}: the field and buttons in view, Enter confirms`, async () => {
    await resize(size);
    await openScreen("licenses");
    const doomed = doomedLicences[index];
    await openRowMenuItem(doomed.attributes.name, "Delete License");
    await confirmByEnter("Delete License", doomed.attributes.name.replace("\u200b", ""), size, `delete-license-${label(size)}`);
    await row(doomed.attributes.name).waitFor({ state: "detached" });
    assert.equal(service.sent("DELETE", new RegExp(`/licenses/${doomed.id}$`)).length, 1);
  });

  step(`Delete Policy at ${label(size)}: the field and buttons in view, Enter confirms`, async () => {
    await resize(size);
    await openScreen("policies");
    const doomed = doomedPolicies[index];
    await openRowMenuItem(doomed.attributes.name, "Delete Policy");
    await confirmByEnter("Delete Policy", doomed.attributes.name, size, `delete-policy-${label(size)}`);
    assert.equal(service.sent("DELETE", new RegExp(`/policies/${doomed.id}$`)).length, 1);
  });

  step(`Delete Webhook Endpoint at ${label(size)}: the field and buttons in view, Enter confirms`, async () => {
    await resize(size);
    await openScreen("webhook-endpoints");
    const doomed = doomedEndpoints[index];
    const host = new URL(doomed.attributes.url).hostname;
    const doomedRow = page.getByRole("row").filter({ hasText: host });
    await doomedRow.getByRole("button", { name: "Open menu" }).click();
    await page.getByRole("menu").waitFor();
    await page.getByRole("menuitem", { name: "Delete" }).click();
    await confirmByEnter("Delete Webhook Endpoint", host, size, `delete-endpoint-${label(size)}`);
    assert.equal(service.sent("DELETE", new RegExp(`/webhook-endpoints/${doomed.id}$`)).length, 1);
  });

  step(`Create License at ${label(size)}: the owner list opens above the footer`, async () => {
    await resize(size);
    await openScreen("licenses");
    await page.getByRole("button", { name: "Add License" }).click();
    const dialog = page.getByRole("dialog", { name: "Create New License" });
    await dialog.waitFor();
    await settle();
    await dialog.getByRole("combobox", { name: "Owner" }).click();
    await dialog.getByRole("listbox").waitFor();
    await page.getByRole("option").first().waitFor();
    await settle();
    const faults = await page.evaluate(listFaults);
    await screenshot(`owner-list-${label(size)}`);
    assert.deepEqual(faults, [], `the owner list at ${label(size)}:\n${faults.join("\n")}`);
    await page.keyboard.press("Escape");
    await dialog.getByRole("listbox").waitFor({ state: "detached" });
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "hidden" });
  });
}

step('Add Machine\'s licence select: "Twin 5" and Enter picks "Twin 5", each look-alike shown with its key', async () => {
  await resize(SIZES[0]);
  await openScreen("machines");
  await page.getByRole("button", { name: "Add Machine" }).click();
  const dialog = page.getByRole("dialog", { name: "Add New Machine" });
  await dialog.waitFor();
  await settle();
  await dialog.getByRole("combobox", { name: "License *" }).click();
  await dialog.getByRole("listbox").waitFor();
  await page.getByRole("option").first().waitFor();
  await page.keyboard.type("Twin 5");
  await page.waitForFunction(() => document.querySelectorAll("[role=option]").length === 3);
  const offered = await page.evaluate(() => [...document.querySelectorAll("[role=option]")].map((o) => o.textContent));
  const details = offered.map((text) => text.replace(/^Twin 5\s*/u, ""));
  assert.equal(new Set(details).size, 3, `look-alikes not told apart: ${JSON.stringify(offered)}`);
  assert.ok(details.every((d) => d.length > 0), `a look-alike without its key: ${JSON.stringify(offered)}`);
  await screenshot("twin-licences");
  await page.keyboard.press("Enter");
  await dialog.getByRole("listbox").waitFor({ state: "detached" });
  await dialog.getByLabel("Fingerprint *").fill("fp-twin-5");
  await dialog.getByRole("button", { name: "Create Machine" }).click();
  await dialog.waitFor({ state: "hidden" });
  const created = service.sent("POST", /\/machines$/);
  assert.equal(created.length, 1);
  assert.equal(created[0].body.data.relationships.license.data.id, exactTwin.id, "a look-alike was picked, not \"Twin 5\"");
});

await session.run();
