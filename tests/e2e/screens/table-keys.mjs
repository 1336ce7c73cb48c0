// A long machines table in the console's window: after a click on a row, the keys scroll the
// table however far the clicked row leaves the drawn rows; long fingerprints and names are cut
// in their cells, so every row menu stays in reach, and the columns keep their widths while
// rows scroll in. Add Machine's licence select picks the licence named exactly as typed.
//
//   node table-keys.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node table-keys.mjs --host PATH/quorvel-e2e-host --artifacts DIR
//
// Exits non-zero naming the step that failed.

import assert from "node:assert/strict";
import { until } from "../harness.mjs";
import { openScreenSession } from "../screen_session.mjs";

const { service, page, step, run, screenshot, signIn } = await openScreenSession("table-keys");
const product = service.add("products", { attributes: { name: "Acme Desktop" } });
const policy = service.add("policies", {
  attributes: { name: "Desktop Policy" },
  relationships: { product: service.relation("products", product.id) },
});
const licence = (name) =>
  service.add("licenses", { attributes: { name }, relationships: { policy: service.relation("policies", policy.id) } });
const licence5 = licence("Licence 5");
// Newer, so listed before "Licence 5", and holding its name.
licence("Licence 59");

// 130 machines: more than the 100 rows from which only the rows in view are drawn. The list is
// newest first, so it reads Machine 130 down to Machine 001.
const MACHINES = 130;
const longFingerprint = (i) => `${String(i).padStart(3, "0")}:${"9f3c".repeat(23)}:end`.slice(0, 97);
const machineName = (i) =>
  i % 10 === 0 ? `Machine ${String(i).padStart(3, "0")} in the long-named build farm rack of the north data hall` : `Machine ${String(i).padStart(3, "0")}`;
for (let i = 1; i <= MACHINES; i += 1) {
  service.add("machines", {
    attributes: {
      fingerprint: i % 10 === 0 ? longFingerprint(i) : `fp-${String(i).padStart(3, "0")}`,
      name: machineName(i),
      platform: "Linux/x86_64",
      cores: 8,
    },
    relationships: { license: service.relation("licenses", licence5.id) },
  });
}
assert.equal(longFingerprint(120).length, 97);

/** Waits until `check` holds; fails naming `what` otherwise. */
async function holds(what, check, timeout) {
  if (!(await until(check, timeout))) throw new Error(`${what}: never held`);
}

/** The table's scrolling area as the page measures it. */
const scrollState = () =>
  page.evaluate(() => {
    const scroller = document.querySelector("[data-slot=record-table-scroll]");
    return {
      top: scroller.scrollTop,
      bottom: scroller.scrollHeight - scroller.clientHeight,
      focusOnScroller: document.activeElement === scroller,
      focusOnBody: document.activeElement === document.body || document.activeElement === null,
    };
  });

/** Whether the row holding `text` is inside the scrolling area's visible part. */
const rowInView = (text) =>
  page.evaluate((text) => {
    const scroller = document.querySelector("[data-slot=record-table-scroll]");
    const view = scroller.getBoundingClientRect();
    const row = [...scroller.querySelectorAll("tbody tr")].find((r) => r.textContent.includes(text));
    if (!row) return false;
    const box = row.getBoundingClientRect();
    return box.bottom > view.top + 40 && box.top < view.bottom;
  }, text);

const headerWidths = () =>
  page.evaluate(() => [...document.querySelectorAll("[data-slot=record-table-scroll] thead th")].map((th) => th.getBoundingClientRect().width));

async function pressAndWait(key, what, holds) {
  const before = await scrollState();
  await page.keyboard.press(key);
  if (!(await until(async () => holds(before, await scrollState()), 5000)))
    throw new Error(`${key} ${what}: ${JSON.stringify({ before, after: await scrollState() })}`);
  // WebKit scrolls by keys in an animation: the next key starts from where it came to rest.
  let last = -1;
  await until(async () => {
    await page.waitForTimeout(150);
    const { top } = await scrollState();
    const still = top === last;
    last = top;
    return still;
  }, 5000);
}

let widthsAtTop;

step("a long list of machines loads to its end as the table is scrolled", async () => {
  await page.setViewportSize({ width: 1340, height: 800 });
  await signIn("machines");
  await page.getByText("Machine 129", { exact: true }).waitFor();
  widthsAtTop = await headerWidths();
  await screenshot("top-1340x800");
  // Each scroll to the end asks for the next page, until the last machine is drawn.
  await holds(
    "the last machine drawn",
    async () => {
      await page.evaluate(() => {
        const scroller = document.querySelector("[data-slot=record-table-scroll]");
        scroller.scrollTop = scroller.scrollHeight;
      });
      return rowInView("Machine 001");
    },
    60000,
  );
  const drawn = await page.evaluate(() => document.querySelectorAll("[data-slot=record-table-scroll] tbody tr[data-index]").length);
  assert.ok(drawn < 60, `only the rows in view are drawn, not ${drawn}`);
});

step("the columns keep their widths while rows scroll in", async () => {
  const atEnd = await headerWidths();
  assert.deepEqual(atEnd, widthsAtTop);
  await screenshot("end-1340x800");
});

step("after a click on a row the keys scroll the table, also once that row is no longer drawn", async () => {
  await page.evaluate(() => {
    document.querySelector("[data-slot=record-table-scroll]").scrollTop = 0;
  });
  await holds("Machine 129 in view", () => rowInView("Machine 129"));
  const row = page.getByRole("row").filter({ hasText: "Machine 129" });
  await row.getByText("Machine 129", { exact: true }).click();
  assert.equal((await scrollState()).focusOnScroller, true, "the click gave the focus to the table's scrolling area");

  await pressAndWait("End", "reaches the end", (_, now) => now.top >= now.bottom - 2);
  await holds("Machine 001 in view after End", () => rowInView("Machine 001"), 5000);
  assert.equal(await rowInView("Machine 129"), false);
  await pressAndWait("Home", "goes back to the top", (_, now) => now.top === 0);
  await pressAndWait("PageDown", "scrolls down a page", (before, now) => now.top > before.top + 200);
  await pressAndWait("PageDown", "scrolls down a further page", (before, now) => now.top > before.top + 200);
  await pressAndWait("ArrowDown", "scrolls down a line", (before, now) => now.top > before.top);
  await pressAndWait("Space", "scrolls down a page", (before, now) => now.top > before.top + 200);
  await pressAndWait("ArrowUp", "scrolls up a line", (before, now) => now.top < before.top);
  await pressAndWait("PageUp", "scrolls up a page", (before, now) => now.top < before.top - 200);
  await pressAndWait("End", "reaches the end again", (_, now) => now.top >= now.bottom - 2);
  const state = await scrollState();
  assert.equal(state.focusOnBody, false, "the focus never fell to the body");
  await screenshot("keys-end");
});

step("a 97-character fingerprint and a long name are cut in their cells, and every row menu is in reach", async () => {
  await page.evaluate(() => {
    const rows = [...document.querySelectorAll("[data-slot=record-table-scroll] tbody tr")];
    rows.find((r) => r.textContent.includes("Machine 010 in the long-named"))?.scrollIntoView({ block: "center" });
  });
  await holds("Machine 010 in view", () => rowInView("Machine 010 in the long-named"));
  const cut = await page.evaluate((fingerprint) => {
    const span = [...document.querySelectorAll("[data-slot=record-table-scroll] tbody span")].find((s) => s.textContent === fingerprint);
    return span && { title: span.getAttribute("title"), cut: span.scrollWidth > span.clientWidth };
  }, longFingerprint(10));
  assert.deepEqual(cut, { title: longFingerprint(10), cut: true });
  const reach = await page.evaluate(() => {
    const scroller = document.querySelector("[data-slot=record-table-scroll]");
    const view = scroller.getBoundingClientRect();
    const menus = [...scroller.querySelectorAll("tbody button")].filter((b) => b.getAttribute("aria-haspopup") === "menu");
    return {
      menus: menus.length,
      outside: menus.filter((b) => b.getBoundingClientRect().right > view.right).length,
      sideways: scroller.scrollWidth - scroller.clientWidth,
    };
  });
  assert.ok(reach.menus > 5, `row menus drawn: ${reach.menus}`);
  assert.deepEqual({ outside: reach.outside, sideways: reach.sideways }, { outside: 0, sideways: 0 });
  const menu = page.getByRole("row").filter({ hasText: "Machine 010 in the long-named" }).getByRole("button", { name: "Open menu" });
  await menu.click();
  await page.getByRole("menuitem", { name: "View Details" }).waitFor();
  await page.keyboard.press("Escape");
  await page.getByRole("menuitem", { name: "View Details" }).waitFor({ state: "detached" });
  await screenshot("long-texts-1340x800");
});

step("at 800 x 600 the columns fit and keep their widths while scrolling", async () => {
  await page.setViewportSize({ width: 800, height: 600 });
  await page.evaluate(() => {
    document.querySelector("[data-slot=record-table-scroll]").scrollTop = 0;
  });
  await holds("Machine 129 in view", () => rowInView("Machine 129"));
  // The sidebar folds to its icons below 1024px, in an animation of its own.
  let top = await headerWidths();
  await holds("the layout settled", async () => {
    await page.waitForTimeout(300);
    const now = await headerWidths();
    const settled = JSON.stringify(now) === JSON.stringify(top);
    top = now;
    return settled;
  });
  await screenshot("top-800x600");
  await page.evaluate(() => {
    const scroller = document.querySelector("[data-slot=record-table-scroll]");
    scroller.scrollTop = scroller.scrollHeight;
  });
  await holds("Machine 001 in view", () => rowInView("Machine 001"));
  assert.deepEqual(await headerWidths(), top);
  await screenshot("end-800x600");
  await page.setViewportSize({ width: 1340, height: 800 });
});

step('"Licence 5" typed in Add Machine\'s licence select and Enter pick "Licence 5", not "Licence 59"', async () => {
  await page.getByRole("button", { name: "Add Machine" }).click();
  const dialog = page.getByRole("dialog", { name: "Add New Machine" });
  await dialog.getByRole("combobox").click();
  await page.getByRole("option", { name: "Licence 59" }).waitFor();
  await page.keyboard.type("Licence 5");
  await holds('"Licence 5" first', async () => (await page.getByRole("option").allTextContents())[0] === "Licence 5");
  await screenshot("select-typed");
  await page.keyboard.press("Enter");
  await page.getByRole("listbox").waitFor({ state: "detached" });
  assert.equal((await dialog.getByRole("combobox").textContent()).trim(), "Licence 5");
  await dialog.getByLabel("Fingerprint *").fill("fp-new");
  await dialog.getByRole("button", { name: "Create Machine" }).click();
  await dialog.waitFor({ state: "hidden" });
  const [sent] = service.sent("POST", /\/machines$/);
  assert.equal(sent.body.data.relationships.license.data.id, licence5.id);
});

await run();
