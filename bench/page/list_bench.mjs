// Page benchmark (not a test): a long record list in chromium, through quorvel-e2e-host and the
// real core, against the stateful stand-in of the licensing service on 127.0.0.1.
//
//   node bench/page/list_bench.mjs --host PATH/quorvel-e2e-host [--records 2000] [--runs 1]
//
// It seeds N licences (and a webhook event with a large payload), opens the Licenses screen from
// the sidebar, scrolls page by page to the very end of the list, sorts the loaded rows and prints:
//  - the first page shown after the sidebar click (the screen's chunk comes over loopback);
//  - scrolling to the very end: how many records the list reached and how long it took;
//  - appending one page early in the list and late in it (medians, and their ratio);
//  - the nodes removed from the document while one page is appended near 300 rows;
//  - sorting every loaded row by one header click;
//  - JS heap (after a collection) and DOM elements with every row loaded;
//  - list requests that reached the service per page shown;
//  - renaming the last licence with every row loaded: from "Update License" to its row showing the
//    new name, and the list requests that follow (until the row shows it, and 3 s later);
//  - opening the details of a webhook event whose payload is a 20,000-entry array;
//  - the longest keystroke of fast typing into the policy form after a failed submit;
//  - Add Machine's licence select over every licence: its first read (from the button to the
//    entries shown), opening it once read, and one keystroke in its search field (medians).
// Every time is measured inside the page, from the action to the frame after the result is in
// the document. Say how busy the machine was with the figures.

import { addAccountThroughPage, argument, startBrowser, startHost, until } from "../../tests/e2e/harness.mjs";
import { startService } from "../../tests/e2e/service.mjs";

const hostPath = argument("host");
const records = Number(argument("records", "2000"));
const pageSize = 20;
const account = { name: "Bench Account", account_id: "bench-acc", token: "bench-tok-0c1d2e3f4a" };

const name = (i) => `Licence ${String(i).padStart(5, "0")}`;
const ms = (x) => `${Math.round(x)} ms`;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const service = await startService({ account: account.account_id, apiVersion: "1.8" });
const { relation } = service;
const product = service.add("products", { attributes: { name: "Bench Product" } });
const policy = service.add("policies", {
  attributes: { name: "Bench Policy" },
  relationships: { product: relation("products", product.id) },
});
const users = Array.from({ length: 40 }, (_, i) =>
  service.add("users", { attributes: { email: `owner${String(i).padStart(2, "0")}@bench.example.test` } }),
);
// The stand-in lists newest first: adding from the last down makes the list read Licence 00001 first.
for (let i = records; i >= 1; i -= 1) {
  service.add("licenses", {
    attributes: { name: name(i), maxMachines: (i * 37) % 101 },
    relationships: { policy: relation("policies", policy.id), owner: relation("users", users[i % users.length].id) },
  });
}
// Two deliveries with large payloads: an array of 20,000 entries and an object of 1,000 members.
const payloads = {
  "license.created": JSON.stringify(Array.from({ length: 20000 }, (_, i) => ({ id: `entry-${i}`, n: i }))),
  "user.created": JSON.stringify(Object.fromEntries(Array.from({ length: 1000 }, (_, i) => [`member${i}`, { n: i }]))),
};
for (const [event, payload] of Object.entries(payloads)) {
  service.add("webhook-events", {
    attributes: { endpoint: "https://hooks.example.test/in", event, status: "FAILED", payload },
  });
}

const host = await startHost(hostPath, service.url);
const browser = await startBrowser({ guard: false });
const page = await browser.context.newPage();
const errors = [];
page.on("pageerror", (e) => {
  if (!/ResizeObserver loop/.test(String(e))) errors.push(String(e));
});

// In the page: run an action, then wait for a condition checked once a frame; the time runs
// until the frame after the condition first held.
await page.addInitScript(() => {
  window.__bench = {
    after(action, condition, timeout = 120000) {
      const start = performance.now();
      action();
      return new Promise((ok, fail) => {
        const check = () => {
          if (condition()) {
            requestAnimationFrame(() => setTimeout(() => ok(performance.now() - start), 0));
            return;
          }
          if (performance.now() - start > timeout) fail(new Error("condition never held"));
          else requestAnimationFrame(check);
        };
        check();
      });
    },
    /** A table row holding `text` among the last `depth` rows of the record table's body. */
    /** The number of the last licence row drawn ("Licence 01234" gives 1234), 0 for none. */
    lastRow() {
      const rows = document.querySelectorAll('[data-slot="record-table-scroll"] tbody tr');
      for (let i = rows.length - 1; i >= 0; i -= 1) {
        const found = /Licence (\d{5})/.exec(rows[i].textContent);
        if (found) return Number(found[1]);
      }
      return 0;
    },
    /** The list asks for nothing more: no end marker, a failed page's row, or no table at all. */
    listStopped() {
      const scroller = document.querySelector('[data-slot="record-table-scroll"]');
      if (!scroller) return true;
      if (scroller.querySelector('[data-slot="next-page-error"]')) return true;
      const loading = [...scroller.querySelectorAll("tbody td")].some((td) => td.textContent.includes("Loading more"));
      return !loading && !scroller.querySelector('[data-slot="end-marker"]');
    },
    rowNearEnd(text, depth = 60) {
      const body = document.querySelector('[data-slot="record-table-scroll"] tbody');
      let row = body?.lastElementChild;
      for (let n = 0; row && n < depth; n += 1, row = row.previousElementSibling) {
        if (row.textContent.includes(text)) return true;
      }
      return false;
    },
    scroller: () => document.querySelector('[data-slot="record-table-scroll"]'),
  };
});

const listRequests = () => service.sent("GET", /\/licenses$/).length;

try {
  // Sign in through the page with the stand-in as the service.
  await page.goto(host.url);
  await addAccountThroughPage(page, account, service.url);
  await page.getByRole("link", { name: "Licenses", exact: true }).waitFor();
  await page.waitForTimeout(500);

  const before = listRequests();
  const firstPage = await page.evaluate(
    ([first]) =>
      window.__bench.after(
        () => [...document.querySelectorAll("a[data-sidebar=menu-button]")].find((a) => a.textContent.trim() === "Licenses").click(),
        () => window.__bench.rowNearEnd(first, 80),
      ),
    [name(1)],
  );
  await page.waitForTimeout(300);
  const openRequests = listRequests() - before;

  // Page by page to the very end: scroll the table's area to its end, wait for the next page's
  // first row, until the list asks for no further page (or a failed page stops it). The count
  // reached is the last row shown.
  const appends = [];
  let removedNear300 = null;
  let loaded = pageSize;
  const scrollStart = Date.now();
  for (; loaded < records; loaded += pageSize) {
    const measureRemovals = loaded === 300;
    const result = await page
      .evaluate(
        ([next, count]) => {
          let removed = 0;
          const observer = count
            ? new MutationObserver((changes) => {
                for (const change of changes)
                  for (const node of change.removedNodes)
                    removed += node.nodeType === 1 ? node.getElementsByTagName("*").length + 1 : 0;
              })
            : null;
          observer?.observe(document.body, { childList: true, subtree: true });
          let asked = false;
          return window.__bench
            .after(
              () => {
                const scroller = window.__bench.scroller();
                scroller.scrollTop = scroller.scrollHeight;
              },
              () => {
                if (window.__bench.rowNearEnd(next)) return true;
                // Stopped only once the scroll had its chance to ask for the page.
                const stopped = window.__bench.listStopped();
                if (!stopped) asked = true;
                return stopped && asked;
              },
            )
            .then((time) => {
              observer?.disconnect();
              return { time, removed, shown: window.__bench.rowNearEnd(next) };
            });
        },
        [name(loaded + 1), measureRemovals],
      )
      .catch(async (e) => {
        const state = await page.evaluate(() => {
          const scroller = window.__bench.scroller();
          if (!scroller) return { table: "gone" };
          const rows = [...scroller.querySelectorAll("tbody tr")].map((r) => r.textContent.slice(0, 24));
          return { top: scroller.scrollTop, height: scroller.scrollHeight, client: scroller.clientHeight, rows: rows.slice(-8) };
        });
        throw new Error(`page after ${loaded} rows never showed: ${JSON.stringify(state)}\n${e}`);
      });
    if (!result.shown) break;
    appends.push(result.time);
    if (measureRemovals) removedNear300 = result.removed;
  }
  // The last page's rows are drawn once the view is at the end again.
  await page.evaluate(() => {
    const scroller = window.__bench.scroller();
    if (scroller) scroller.scrollTop = scroller.scrollHeight;
  });
  await page.waitForTimeout(1000);
  const reached = await page.evaluate(() => window.__bench.lastRow());
  const tableStands = await page.evaluate(() => !!window.__bench.scroller());
  if (loaded >= records) {
    // The list asks for the page after the last full one, finds it empty and stops.
    await page.evaluate(() => {
      const scroller = window.__bench.scroller();
      scroller.scrollTop = scroller.scrollHeight;
    });
    await until(() => listRequests() - before > records / pageSize, 10000).catch(() => {});
  }
  const scrollSeconds = (Date.now() - scrollStart) / 1000;
  await page.waitForTimeout(1000);
  const totalRequests = listRequests() - before;

  const cdp = await browser.context.newCDPSession(page);
  await cdp.send("HeapProfiler.collectGarbage");
  const heap = (await cdp.send("Runtime.getHeapUsage")).usedSize;
  const elements = await page.evaluate(() => document.getElementsByTagName("*").length);

  // Renaming the last licence, far down the loaded list: from the click on "Update License" to
  // the frame its row shows the new name, and what that costs at the service.
  let edit = null;
  if (tableStands && reached === records) {
    const last = name(records);
    const renamed = `${last} renamed`;
    await page.evaluate(() => {
      const scroller = window.__bench.scroller();
      scroller.scrollTop = scroller.scrollHeight;
    });
    await page.getByRole("row").filter({ hasText: last }).getByRole("button", { name: "Open menu" }).click();
    await page.getByRole("menuitem", { name: "Edit License" }).click();
    const dialog = page.getByRole("dialog", { name: "Edit License" });
    await dialog.getByLabel("License Name").fill(renamed);
    const beforeEdit = listRequests();
    const time = await page.evaluate(
      ([text]) =>
        window.__bench.after(
          () =>
            [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === "Update License").click(),
          () => window.__bench.rowNearEnd(text),
        ),
      [renamed],
    );
    const untilShown = listRequests() - beforeEdit;
    await page.waitForTimeout(3000);
    edit = { time, untilShown, settled: listRequests() - beforeEdit };
  }

  const sort = tableStands
    ? await page.evaluate(() =>
        window.__bench.after(
          () => [...document.querySelectorAll("thead button")].find((b) => b.textContent.trim() === "Machines").click(),
          () => true,
        ),
      )
    : null;

  const early = appends.slice(0, 5);
  const late = appends.slice(-5);
  const pages = Math.ceil(records / pageSize);
  console.log(`list bench: ${records} licences, pages of ${pageSize}`);
  console.log(`first page shown after the sidebar click: ${ms(firstPage)}`);
  console.log(
    `scrolled to the very end: the list reached ${reached} of ${records} records in ${scrollSeconds.toFixed(1)} s` +
      `${tableStands ? "" : " (then the table gave way to an error view)"}`,
  );
  console.log(
    `append one page: early (pages 2-6) median ${ms(median(early))}; late (last 5) median ${ms(median(late))}; ` +
      `ratio ${(median(late) / median(early)).toFixed(2)}; worst ${ms(Math.max(...appends))}`,
  );
  console.log(`nodes removed while appending one page at 300 rows: ${removedNear300 ?? "n/a"}`);
  console.log(`sort ${reached} loaded rows (one header click): ${sort === null ? "n/a" : ms(sort)}`);
  console.log(`JS heap after loading ${reached} rows (after a collection): ${(heap / 1048576).toFixed(1)} MB`);
  console.log(`DOM elements with ${reached} rows loaded: ${elements}`);
  console.log(
    `licence list requests: ${openRequests} on opening the screen; ${totalRequests} for ${pages} pages and the empty page after them`,
  );

  console.log(
    edit
      ? `rename the last of ${records} loaded licences: its row showed the change after ${ms(edit.time)}; ` +
          `list requests: ${edit.untilShown} until then, ${edit.settled} within 3 s`
      : "rename the last licence: n/a (the list did not reach its end)",
  );

  // Webhook events with large payloads: from "View Details" to the payload's tree shown.
  await page.getByRole("link", { name: "Events", exact: true }).click();
  await page.getByRole("heading", { level: 1, name: "Webhook Events" }).waitFor();
  for (const [event, what] of [
    ["license.created", "a 20,000-entry array"],
    ["user.created", "a 1,000-member object"],
  ]) {
    await page.getByRole("row").filter({ hasText: event }).getByRole("button", { name: "Open menu" }).click();
    await page.getByRole("menuitem", { name: "View Details" }).waitFor();
    const open = await page.evaluate(() =>
      window.__bench.after(
        () =>
          [...document.querySelectorAll('[role="menuitem"]')].find((i) => i.textContent.includes("View Details")).click(),
        () => !!document.querySelector('[role="dialog"] [role="tree"]'),
      ),
    );
    console.log(`open a webhook event whose payload is ${what}: ${ms(open)}`);
    await page.keyboard.press("Escape");
    await page.getByRole("dialog").waitFor({ state: "detached" });
  }

  // The policy form after a failed submit: the longest handling of one keystroke while typing fast.
  await page.getByRole("link", { name: "Policies", exact: true }).click();
  await page.getByRole("heading", { level: 1, name: "Policies" }).waitFor();
  await page.getByRole("button", { name: "Add Policy" }).click();
  const form = page.getByRole("dialog");
  await form.getByRole("button", { name: "Create Policy" }).click();
  await page.waitForTimeout(300);
  const nameField = form.getByLabel("Policy Name *", { exact: true });
  await nameField.click();
  await page.evaluate(() => {
    window.__keys = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (e.name === "keydown" || e.name === "keypress" || e.name === "input") window.__keys.push(e.duration);
    }).observe({ type: "event", durationThreshold: 16, buffered: false });
  });
  const started = Date.now();
  await page.keyboard.type("A policy name typed quickly to see the form keep up", { delay: 0 });
  const typing = Date.now() - started;
  // How long after the last keystroke the page is free for the next frame.
  const settleStart = Date.now();
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
  const settled = Date.now() - settleStart;
  await page.waitForTimeout(3000);
  const keys = await page.evaluate(() => window.__keys);
  console.log(
    `policy form after a failed submit, 52 fast keystrokes: typing took ${ms(typing)}, the page was free ` +
      `${ms(settled)} after the last one; longest key event ${ms(Math.max(0, ...keys))}`,
  );

  // Add Machine's licence select over every licence. Its first read: from the button to the
  // entries shown, the select opened as soon as the dialog shows it.
  await page.keyboard.press("Escape");
  await form.waitFor({ state: "detached" });
  await page.getByRole("link", { name: "Machines", exact: true }).click();
  await page.getByRole("heading", { level: 1, name: "Machines" }).waitFor();
  await page.waitForTimeout(500);
  const firstRead = await page.evaluate(() => {
    const trigger = () => document.querySelector('[role="dialog"] button[role="combobox"]');
    return window.__bench.after(
      () => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Add Machine").click(),
      () => {
        const combobox = trigger();
        if (combobox && combobox.getAttribute("aria-expanded") === "false") combobox.click();
        return !!document.querySelector('[role="dialog"] [role="listbox"] [role="option"]');
      },
      300000,
    );
  });
  const openElements = await page.evaluate(() => document.getElementsByTagName("*").length);
  // Opening it once read: Escape closes the list (not the dialog), a click opens it again.
  const openings = [];
  for (let run = 0; run < 7; run += 1) {
    await page.keyboard.press("Escape");
    await page.getByRole("listbox").waitFor({ state: "detached" });
    await page.waitForTimeout(200);
    openings.push(
      await page.evaluate(() =>
        window.__bench.after(
          () => document.querySelector('[role="dialog"] button[role="combobox"]').click(),
          () => !!document.querySelector('[role="dialog"] [role="listbox"] [role="option"]'),
        ),
      ),
    );
  }
  // One keystroke: from the key event to the frame after the list followed it, while most
  // entries still match ("Licence 0" matches every seeded name).
  await page.evaluate(() => {
    window.__keystrokes = [];
    document.addEventListener(
      "keydown",
      (event) => {
        const start = event.timeStamp;
        requestAnimationFrame(() => setTimeout(() => window.__keystrokes.push(performance.now() - start), 0));
      },
      { capture: true },
    );
  });
  await page.keyboard.type("Licence 0", { delay: 250 });
  await page.waitForTimeout(500);
  const keystrokes = await page.evaluate(() => window.__keystrokes);
  const matching = await page.evaluate(() => {
    const option = document.querySelector('[role="dialog"] [role="option"]');
    return option?.getAttribute("aria-setsize") ?? document.querySelectorAll('[role="dialog"] [role="option"]').length;
  });
  console.log(`Add Machine's licence select over ${records} licences:`);
  console.log(`  first read (button to entries shown): ${ms(firstRead)}; DOM elements while open: ${openElements}`);
  console.log(`  opening once read: median ${ms(median(openings))} of ${openings.length}; worst ${ms(Math.max(...openings))}`);
  console.log(
    `  one keystroke while ${matching} entries match: median ${ms(median(keystrokes))} of ${keystrokes.length}; ` +
      `worst ${ms(Math.max(...keystrokes))}`,
  );
  if (errors.length) console.log(`page errors:\n${errors.join("\n")}`);
} finally {
  await browser.close();
  await host.stop();
  await service.close();
}
