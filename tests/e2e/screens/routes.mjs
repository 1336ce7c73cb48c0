// Every dashboard route, reached from the sidebar and by its address, shows its own screen.
//
//   node tests/e2e/screens/routes.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node tests/e2e/screens/routes.mjs --host PATH/quorvel-e2e-host --artifacts DIR

import assert from "node:assert/strict";
import { openScreenSession } from "../screen_session.mjs";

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
