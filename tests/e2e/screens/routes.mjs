// Every dashboard route, reached from the sidebar and by its address, shows its own screen.
//
//   node tests/e2e/screens/routes.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node tests/e2e/screens/routes.mjs --host PATH/quorvel-e2e-host --artifacts DIR

import assert from "node:assert/strict";
import { join } from "node:path";
import { argument } from "../harness.mjs";
import { engine, openScreenSession } from "../screen_session.mjs";
import { watchConsoleStart } from "../webkit.mjs";

// Every route of the dashboard: its segment, the sidebar link to it and its page heading.
const routes = [
  { suffix: "products", link: "Products", heading: "Products" },
  { suffix: "policies", link: "Policies", heading: "Policies" },
  { suffix: "licenses", link: "Licenses", heading: "Licenses" },
  { suffix: "machines", link: "Machines", heading: "Machines" },
  { suffix: "users", link: "Users", heading: "Users" },
  { suffix: "webhook-endpoints", link: "Endpoints", heading: "Webhook Endpoints" },
  { suffix: "webhook-events", link: "Events", heading: "Webhook Events" },
  { suffix: "settings", link: "Settings", heading: "Settings" },
];

const session = await openScreenSession("routes");
const { page, step } = session;
let accountPath = "";

// The console as its users start it (no driver), watched picture by picture from before it
// starts: its window's first paint is the page's own first view.
if (engine === "webkit")
  step("the window's first paint is the page's own first view: no theme grey, no loading text", async () => {
    const { mapped, frames } = await watchConsoleStart(argument("console"), session.service.url, join(session.shots, "start"));
    // What the page showed as the window mapped, asked for from within the map.
    const [first] = mapped;
    assert.equal(first.styled, true, `the page was not styled yet as the window mapped: ${JSON.stringify(first)}`);
    assert.doesNotMatch(first.text, /Loading\.\.\./, "the window mapped on the loading view");
    assert.match(first.text, /Welcome to Quorvel/);
    // Once the window is there (the screen around it stays black), no picture shows the
    // theme's grey where the page is to be.
    const shown = frames.filter((f) => f.black < f.total * 0.9);
    assert.ok(shown.length >= 1, "no picture showed the window");
    for (const f of shown) {
      const area = f.total - f.black;
      assert.ok(f.grey < area * 0.005, `${f.file} (${f.ms} ms): ${f.grey} of ${area} pixels are the theme's grey`);
    }
  });

step("an account is added and its dashboard shows", async () => {
  await session.signIn("");
  await page.getByRole("heading", { name: "Dashboard" }).waitFor();
  accountPath = new URL(await page.url()).pathname.replace(/\/$/, "");
});

for (const route of routes) {
  step(`the sidebar's "${route.link}" shows the ${route.heading} screen`, async () => {
    await page.getByRole("link", { name: route.link, exact: true }).click();
    await page.waitForURL(`**${accountPath}/${route.suffix}`);
    await page.getByRole("heading", { level: 1, name: route.heading, exact: true }).waitFor();
    await session.screenshot(route.suffix);
  });
}

step("each screen's address, loaded afresh, shows that screen", async () => {
  for (const route of routes) {
    await page.goto(new URL(`${accountPath}/${route.suffix}`, session.address).href);
    await page.getByRole("heading", { level: 1, name: route.heading, exact: true }).waitFor();
  }
});

step("the dashboard's own address shows the dashboard", async () => {
  await page.goto(new URL(accountPath, session.address).href);
  await page.getByRole("heading", { name: "Dashboard" }).waitFor();
});

step("the host refused no command of the page", async () => {
  assert.deepEqual((await session.hostLog()).refused, []);
});

await session.run();
