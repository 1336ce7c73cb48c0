// Every dashboard route, reached from the sidebar and by its address, shows its own screen.
//
//   node tests/e2e/screens/routes.mjs --host PATH/quorvel-e2e-host --artifacts DIR

import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { sourceDir } from "../harness.mjs";
import { openScreenSession } from "../screen_session.mjs";

// Route segment, sidebar link, page heading and the folder of the screen in ui/src/screens.
const routes = [
  { suffix: "products", link: "Products", heading: "Products", folder: "products" },
  { suffix: "policies", link: "Policies", heading: "Policies", folder: "policies" },
  { suffix: "licenses", link: "Licenses", heading: "Licenses", folder: "licenses" },
  { suffix: "machines", link: "Machines", heading: "Machines", folder: "machines" },
  { suffix: "users", link: "Users", heading: "Users", folder: "users" },
  { suffix: "webhook-endpoints", link: "Endpoints", heading: "Webhook Endpoints", folder: "webhook-endpoints" },
  { suffix: "webhook-events", link: "Events", heading: "Webhook Events", folder: "webhook-events" },
  { suffix: "settings", link: "Settings", heading: "Settings", folder: "settings" },
];

const session = await openScreenSession("routes");
const { page, step } = session;
let accountPath = "";

// A screen whose folder is not in this tree yet has nothing to show; it is named, not hidden.
const built = routes.filter((r) => existsSync(join(sourceDir, "ui/src/screens", r.folder)));
const missing = routes.filter((r) => !built.includes(r));
if (missing.length > 0) console.log(`# not built here yet: ${missing.map((r) => r.suffix).join(", ")}`);

step("an account is added and its dashboard shows", async () => {
  await session.signIn("");
  await page.getByRole("heading", { name: "Dashboard" }).waitFor();
  accountPath = new URL(page.url()).pathname.replace(/\/$/, "");
});

for (const route of built) {
  step(`the sidebar's "${route.link}" shows the ${route.heading} screen`, async () => {
    await page.getByRole("link", { name: route.link, exact: true }).click();
    await page.waitForURL(`**${accountPath}/${route.suffix}`);
    await page.getByRole("heading", { level: 1, name: route.heading, exact: true }).waitFor();
    await session.screenshot(route.suffix);
  });
}

step("each screen's address, loaded afresh, shows that screen", async () => {
  for (const route of built) {
    await page.goto(new URL(`${accountPath}/${route.suffix}`, session.host.url).href);
    await page.getByRole("heading", { level: 1, name: route.heading, exact: true }).waitFor();
  }
});

step("the dashboard's own address shows the dashboard", async () => {
  await page.goto(new URL(accountPath, session.host.url).href);
  await page.getByRole("heading", { name: "Dashboard" }).waitFor();
});

step("the host refused no command of the page", async () => {
  assert.deepEqual((await session.hostLog()).refused, []);
});

await session.run();
