// A list longer than the 100 pages the service numbers: 2,100 licences scrolled to the end, every
// one listed once; a further page the service keeps refusing leaves the rows in place beside a
// "Retry", which lists the rest once the service answers again.
//
//   node tests/e2e/screens/long-lists.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node tests/e2e/screens/long-lists.mjs --host PATH/quorvel-e2e-host --artifacts DIR

import assert from "node:assert/strict";
import { until } from "../harness.mjs";
import { openScreenSession } from "../screen_session.mjs";

const TOTAL = 2_100;
const s = await openScreenSession("long-lists");
const { page, service, step, screenshot } = s;

const name = (n) => `Licence ${String(n).padStart(4, "0")}`;
for (let n = 1; n <= TOTAL; n += 1) service.add("licenses", { attributes: { name: name(n) } });

const scroller = () => page.locator("[data-slot=record-table-scroll]");
const listRequests = () => service.sent("GET", /\/licenses$/).filter((r) => r.query.get("page[size]") === "20");
/** The further pages asked for: each after the last licence received. */
const furtherPages = () => listRequests().filter((r) => r.query.has("page[cursor]"));
const seen = new Set();

/** The licence names drawn now (the table draws only the rows in view). */
const drawnNames = () =>
  scroller().evaluate(async (el) => {
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    return [...el.querySelectorAll("tbody tr")].map((tr) => /Licence \d{4}/.exec(tr.textContent ?? "")?.[0]).filter(Boolean);
  });

/** Scrolls the table to its end and waits for the next page to be asked for and drawn. */
async function scrollForNextPage() {
  const asked = furtherPages().length;
  await scroller().evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await until(() => furtherPages().length > asked, 15_000);
  // Scrolling again before the asked page is drawn would land on the loading row, which asks
  // for nothing: wait for the page's rows first.
  await page.getByText("Loading more licenses...").waitFor({ state: "detached" });
  for (const n of await drawnNames()) seen.add(n);
  return furtherPages().length > asked;
}

/** Scrolls the whole list from the top, a view at a time, noting every licence drawn. */
async function noteEveryRow() {
  await scroller().evaluate((el) => el.scrollTo(0, 0));
  let drawn = await drawnNames();
  for (;;) {
    for (const n of drawn) seen.add(n);
    // Half a view at a time, and only once the rows of the new place are drawn: a busy engine
    // may draw a frame late, and a row passed over while undrawn would never be noted.
    const end = await scroller().evaluate((el) => {
      if (el.scrollTop + el.clientHeight >= el.scrollHeight - 1) return true;
      el.scrollBy(0, Math.floor(el.clientHeight / 2));
      return false;
    });
    if (end) break;
    const before = drawn.join();
    await until(async () => (drawn = await drawnNames()).join() !== before, 5_000);
  }
  for (const n of await drawnNames()) seen.add(n);
}

step("the licences screen opens on the newest licences", async () => {
  await s.signIn("licenses");
  await page.getByText(name(TOTAL), { exact: true }).waitFor();
  await screenshot("first-page");
});

step("scrolling past the hundredth page goes on after the last licence received", async () => {
  // 1,400 licences: 70 pages; the rest comes after the failure below.
  while (furtherPages().length < 69) assert.ok(await scrollForNextPage(), "no further page was asked for");
  for (const r of listRequests().filter((r) => r.query.get("page[number]") !== "1")) {
    assert.equal(r.query.get("page[number]"), null, `a further page went by number: ${r.url}`);
    assert.ok(r.query.get("page[cursor]"), `a further page named no record: ${r.url}`);
  }
});

step("a further page the service keeps refusing leaves the rows and offers Retry", async () => {
  const refused = () => furtherPages().length;
  await page.getByText("Loading more licenses...").waitFor({ state: "detached" });
  const before = refused();
  service.refuse({ method: "GET", path: /\/licenses$/, query: (q) => q.has("page[cursor]"), status: 429, retryAfter: 1, times: -1 });
  await scroller().evaluate((el) => el.scrollTo(0, el.scrollHeight));
  const retry = page.getByRole("button", { name: "Retry" });
  // Four attempts in all (waits of 1, 2 and 4 seconds).
  await retry.waitFor({ timeout: 30_000 });
  assert.equal(refused() - before, 4);
  // The table stays, its last rows in view above the failure.
  await page.getByText("All Licenses", { exact: true }).waitFor();
  await page.getByText(name(TOTAL - 70 * 20 + 1), { exact: true }).waitFor();
  // The reader waiting at the end sees the failure and its button without scrolling.
  const inView = await scroller().evaluate((el) => {
    const button = [...el.querySelectorAll("button")].find((b) => b.textContent?.trim() === "Retry");
    const [view, box] = [el.getBoundingClientRect(), button?.getBoundingClientRect()];
    return !!box && box.top >= view.top && box.bottom <= view.bottom;
  });
  assert.ok(inView, "the failed page's Retry lies outside the table's view");
  await screenshot("further-page-failed");
  service.allow();
  await retry.click();
  await retry.waitFor({ state: "detached" });
  // The refused page is asked for again and its rows drawn: its last licence comes into view
  // at the table's end (the table draws only the rows in view, and more pages may follow).
  const lastOfRefused = name(TOTAL - 71 * 20 + 1);
  const drawn = await until(async () => {
    if ((await drawnNames()).some((n) => n <= lastOfRefused)) return true;
    await scroller().evaluate((el) => el.scrollTo(0, el.scrollHeight));
    return false;
  }, 20_000);
  assert.ok(drawn, `${lastOfRefused} was not listed after Retry`);
});

step("the rest is listed to the very end, every licence once", async () => {
  while (await scrollForNextPage());
  await page.getByText(name(1), { exact: true }).waitFor();
  await screenshot("end-of-list");
  // Any page numbered past 100 would have been refused by the service.
  assert.equal(service.requests.filter((r) => Number(r.query.get("page[number]")) > 100).length, 0);
  await noteEveryRow();
  assert.equal(seen.size, TOTAL);
  const rows = await scroller().evaluate((el) => el.querySelectorAll("tbody tr:not([aria-hidden])").length);
  assert.ok(rows < 200, `only the rows in view are drawn (${rows} drawn)`);
});

await s.run();
