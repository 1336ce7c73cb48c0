// What the page's data layer promises with real-sized lists: a saved change shows in its row at
// once, far down a long list and while the reader keeps scrolling, for a few list requests; an
// owner's new e-mail shows on its licences at once; a rate limit's Retry-After is waited out; a
// paging that repeats itself ends in an error instead of being read for ever.
//
//   node tests/e2e/screens/data-layer.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node tests/e2e/screens/data-layer.mjs --host PATH/quorvel-e2e-host --artifacts DIR
//
// The Retry-After step needs the native side to hand the wait on with its error.

import assert from "node:assert/strict";
import { until } from "../harness.mjs";
import { openScreenSession } from "../screen_session.mjs";

const TOTAL = 1_000;
const s = await openScreenSession("data-layer");
const { page, service, step, screenshot } = s;
const { relation } = service;

const name = (n) => `Licence ${String(n).padStart(4, "0")}`;
// The owner lies beyond the first 20 users: added first, it is the oldest.
const FAR_EMAIL = "far.owner@example.test";
const farUser = service.add("users", { attributes: { email: FAR_EMAIL } });
for (let n = 1; n <= 24; n += 1) service.add("users", { attributes: { email: `user${String(n).padStart(2, "0")}@example.test` } });
const product = service.add("products", { attributes: { name: "Studio Suite" } });
const policy = service.add("policies", { attributes: { name: "Yearly" }, relationships: { product: relation("products", product.id) } });
for (let n = 1; n <= TOTAL; n += 1) {
  const owner = n === TOTAL ? { owner: relation("users", farUser.id) } : {};
  service.add("licenses", { attributes: { name: name(n) }, relationships: { policy: relation("policies", policy.id), ...owner } });
}
for (let n = 1; n <= 45; n += 1) service.add("products", { attributes: { name: `Product ${String(n).padStart(2, "0")}` } });

const scroller = () => page.locator("[data-slot=record-table-scroll]");
const row = (text) => page.getByRole("row").filter({ hasText: text });
const licenceLists = () => service.sent("GET", /\/licenses$/).filter((r) => r.query.get("page[size]") === "20");
const furtherPages = () => licenceLists().filter((r) => r.query.has("page[cursor]"));

/** The licence names drawn now (the table draws only the rows in view). */
const drawnNames = () =>
  scroller().evaluate(async (el) => {
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    return [...el.querySelectorAll("tbody tr")].map((tr) => /Licence \d{4}/.exec(tr.textContent ?? "")?.[0]).filter(Boolean);
  });

/** The licence names of the rows wholly in the table's view. */
const visibleNames = () =>
  scroller().evaluate(async (el) => {
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    const view = el.getBoundingClientRect();
    return [...el.querySelectorAll("tbody tr")]
      .filter((tr) => {
        const box = tr.getBoundingClientRect();
        return box.top >= view.top + 40 && box.bottom <= view.bottom;
      })
      .map((tr) => /Licence \d{4}/.exec(tr.textContent ?? "")?.[0])
      .filter(Boolean);
  });

/** Scrolls the table to its end and waits for the next page to be asked for and drawn. */
async function scrollForNextPage() {
  const asked = furtherPages().length;
  // Scrolled again while nothing is asked: a dialog closing hands the focus back to its row,
  // which may scroll the view away from the end.
  const asking = await until(async () => {
    if (furtherPages().length > asked) return true;
    await scroller().evaluate((el) => el.scrollTo(0, el.scrollHeight));
    return false;
  }, 15_000);
  if (!asking) return false;
  await page.getByText("Loading more licenses...").waitFor({ state: "detached" });
  return true;
}

/** Scrolls down from the top, half a view at a time, until the row named `wanted` is drawn; its text. */
async function findRow(wanted) {
  await scroller().evaluate((el) => el.scrollTo(0, 0));
  for (;;) {
    const text = await scroller().evaluate((el, n) => {
      const tr = [...el.querySelectorAll("tbody tr")].find((r) => (r.textContent ?? "").includes(n));
      return tr ? tr.textContent : null;
    }, wanted);
    if (text !== null) return text;
    const end = await scroller().evaluate((el) => {
      if (el.scrollTop + el.clientHeight >= el.scrollHeight - 1) return true;
      el.scrollBy(0, Math.floor(el.clientHeight / 2));
      return false;
    });
    if (end) return null;
    await drawnNames();
  }
}

/**
 * Renames the licence `from` through its Edit dialog; in the page, from the click on "Update
 * License" to the frame its row shows the new name: the milliseconds it took.
 */
async function rename(from, to) {
  await row(from).getByRole("button", { name: "Open menu" }).click();
  await page.getByRole("menuitem", { name: "Edit License", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "Edit License" });
  await dialog.getByLabel("License Name").fill(to);
  return page.evaluate(
    ([newName]) =>
      new Promise((done, fail) => {
        const start = performance.now();
        const button = [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent?.trim() === "Update License");
        button.click();
        const check = () => {
          const shown = [...document.querySelectorAll("[data-slot=record-table-scroll] tbody tr")].some((tr) =>
            (tr.textContent ?? "").includes(newName),
          );
          if (shown) return requestAnimationFrame(() => done(Math.round(performance.now() - start)));
          if (performance.now() - start > 20_000) return fail(new Error(`${newName} never showed`));
          requestAnimationFrame(check);
        };
        check();
      }),
    [to],
  ).then(async (took) => {
    await page.getByRole("dialog", { name: "Edit License" }).waitFor({ state: "detached" });
    return took;
  });
}

step("the licences screen opens on the newest licence, its owner named by e-mail", async () => {
  await s.signIn("licenses");
  await page.getByText(name(TOTAL), { exact: true }).waitFor();
  await row(name(TOTAL)).getByText(FAR_EMAIL).waitFor();
});

step("a rename while the reader keeps scrolling at the end shows in its row, and stays shown", async () => {
  while (furtherPages().length < 19) assert.ok(await scrollForNextPage(), "no further page was asked for");
  // A row at the end of what the reader sees (below the sticky header).
  const last = (await visibleNames()).at(-1);
  assert.ok(last, "no licence row in view");
  const before = licenceLists().length;
  const beforeFurther = furtherPages().length;
  const took = await rename(last, `${last} renamed`);
  // How soon is the page benchmark's measure; here it is only noted.
  console.log(`the row showed the new name after ${took} ms`);
  // The reader goes on scrolling at the end while the list is read again.
  for (let n = 0; n < 5; n += 1) assert.ok(await scrollForNextPage(), "no further page was asked for");
  await until(async () => (await page.getByText("Loading more licenses...").count()) === 0, 5_000);
  await page.waitForTimeout(1_000);
  const text = await findRow(last);
  assert.ok(text?.includes(`${last} renamed`), `the row reads "${text}" after the reader scrolled on`);
  const after = licenceLists().slice(before);
  const firstPages = after.filter((r) => !r.query.has("page[cursor]"));
  assert.ok(firstPages.length <= 2, `${firstPages.length} first pages were read again`);
  // Every further page was asked for once: no loaded page was read again.
  assert.equal(after.length - firstPages.length, furtherPages().length - beforeFurther);
  const cursors = furtherPages().map((r) => r.query.get("page[cursor]"));
  assert.equal(new Set(cursors).size, cursors.length, "a further page was asked for twice");
  await screenshot("renamed-while-scrolling");
});

step("renaming the last of 1,000 licences shows in its row, for a few list requests", async () => {
  while (await scrollForNextPage());
  await page.getByText(name(1), { exact: true }).waitFor();
  const before = licenceLists().length;
  const took = await rename(name(1), "The very last licence");
  // How soon is the page benchmark's measure; here it is only noted.
  console.log(`the row showed the new name after ${took} ms`);
  await page.waitForTimeout(2_000);
  const requests = licenceLists().length - before;
  assert.ok(requests <= 3, `${requests} list requests followed the change`);
  assert.equal(service.get("licenses", service.all("licenses")[0].id).attributes.name, "The very last licence");
  await screenshot("last-renamed");
});

step("an owner's new e-mail shows on its licence at once", async () => {
  await page.getByRole("link", { name: "Users", exact: true }).click();
  await page.getByRole("heading", { level: 1, name: "Users", exact: true }).waitFor();
  const users = page.locator("[data-slot=record-table-scroll]");
  await page.getByText("user24@example.test", { exact: true }).waitFor();
  // The owner is on the second page.
  await until(async () => {
    if ((await row(FAR_EMAIL).count()) > 0) return true;
    await users.evaluate((el) => el.scrollTo(0, el.scrollHeight));
    return false;
  }, 15_000);
  // The rename's toast lies over the last row's menu button until it leaves.
  await until(async () => (await page.locator("[data-sonner-toast]").count()) === 0, 15_000);
  await row(FAR_EMAIL).scrollIntoViewIfNeeded();
  await row(FAR_EMAIL).getByRole("button", { name: "Open menu" }).click();
  const editItem = page.getByRole("menuitem", { name: "Edit User", exact: true });
  await editItem.click();
  const dialog = page.getByRole("dialog", { name: "Edit User" });
  await dialog.getByLabel("Email *").fill("far.renamed@example.test");
  await dialog.getByRole("button", { name: "Update User", exact: true }).click();
  await dialog.waitFor({ state: "hidden" });
  assert.equal(service.get("users", farUser.id).attributes.email, "far.renamed@example.test");
  const readsById = () => service.sent("GET", new RegExp(`/users/${farUser.id}$`)).length;
  const before = readsById();
  await page.getByRole("link", { name: "Licenses", exact: true }).click();
  await row(name(TOTAL)).getByText("far.renamed@example.test").waitFor();
  assert.equal(await row(name(TOTAL)).getByText(FAR_EMAIL).count(), 0);
  assert.equal(readsById(), before, "the owner was read again to show the change");
  await screenshot("owner-renamed");
});

/** The moments (ms) the stand-in saw the requests matching `match`, noted as they arrive. */
function watchArrivals(match) {
  const seen = [];
  let counted = service.requests.filter(match).length;
  const timer = setInterval(() => {
    const now = service.requests.filter(match).length;
    for (; counted < now; counted += 1) seen.push(Date.now());
  }, 20);
  return { seen, stop: () => clearInterval(timer) };
}

const productPages = (r) => r.method === "GET" && /\/products$/.test(r.path) && r.query.get("page[size]") === "20";

step("a paging that repeats its records ends in an error within two pages", async () => {
  const firstPage = service.all("products").slice(-20).reverse();
  service.refuse({ method: "GET", path: /\/products$/, query: (q) => q.has("page[cursor]"), status: 200, body: { data: firstPage }, times: -1 });
  const cursorPages = () => service.requests.filter((r) => productPages(r) && r.query.has("page[cursor]")).length;
  await page.getByRole("link", { name: "Products", exact: true }).click();
  await page.getByText("Product 45", { exact: true }).waitFor();
  await page.locator("[data-slot=record-table-scroll]").evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await page.getByText("the rest of the list could not be read").waitFor({ timeout: 15_000 });
  await page.waitForTimeout(2_000);
  assert.ok(cursorPages() <= 2, `${cursorPages()} further pages were asked for`);
  await page.getByRole("button", { name: "Retry" }).waitFor();
  service.allow();
  await screenshot("paging-repeated");
});

// Last: the wait reaches the page only once the native side hands it on with its error.
step("a list refused with 429 and Retry-After: 4 is asked again no sooner than 4 s", async () => {
  await page.getByRole("link", { name: "Licenses", exact: true }).click();
  await page.getByRole("heading", { level: 1, name: "Licenses", exact: true }).waitFor();
  service.refuse({ method: "GET", path: /\/products$/, query: (q) => q.get("page[size]") === "20" && !q.has("page[cursor]"), status: 429, retryAfter: 4, code: "TOO_MANY_REQUESTS", detail: "Throttled" });
  const arrivals = watchArrivals((r) => productPages(r) && !r.query.has("page[cursor]"));
  await page.getByRole("link", { name: "Products", exact: true }).click();
  await until(() => arrivals.seen.length >= 2, 20_000);
  arrivals.stop();
  assert.ok(arrivals.seen.length >= 2, "the list was not asked for again");
  const waited = arrivals.seen[1] - arrivals.seen[0];
  assert.ok(waited >= 3_950, `asked again after ${waited} ms`);
  await page.getByText("Product 45", { exact: true }).waitFor();
});

await s.run();
