// The policies screen against the stand-in of the service: a
// policy created with heartbeat and pool settings (the request checked at the service), the
// list narrowed to one product, the details shown, an edit that empties a limit (null reaches
// the service), a deletion confirmed by typing the name.
//
//   node tests/e2e/screens/policies.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node tests/e2e/screens/policies.mjs --host PATH/quorvel-e2e-host --artifacts DIR

import assert from "node:assert/strict";
import { messageUnder } from "../fields.mjs";
import { until } from "../harness.mjs";
import { openScreenSession } from "../screen_session.mjs";
import { chooseOption } from "../select.mjs";

const s = await openScreenSession("policies", { apiVersion: "1.8" });
const { page, service, step, screenshot, tracked } = s;

const desktop = service.add("products", { attributes: { name: "Desktop App" } });
const server = service.add("products", { attributes: { name: "Server" } });
service.add("policies", {
  attributes: { name: "Server Seats", maxMachines: 3 },
  relationships: { product: service.relation("products", server.id) },
});

const row = (name) => page.getByRole("row").filter({ has: page.getByText(name, { exact: true }) });
const menu = async (name, item) => {
  await row(name).getByRole("button", { name: "Open menu" }).click();
  await page.getByRole("menuitem", { name: item }).click();
};
const choose = (scope, label, option) =>
  chooseOption(page, scope.getByRole("combobox", { name: label }), page.getByRole("option", { name: option, exact: true }));

step("the policies screen lists the account's policies with their products", async () => {
  await s.signIn("policies");
  await page.getByText("All Policies", { exact: true }).waitFor();
  await row("Server Seats").getByText("Server", { exact: true }).waitFor();
  await page.getByText("End of policies").waitFor();
  await screenshot("list");
});

step("a policy with heartbeat and pool settings reaches the service as entered", async () => {
  await page.getByRole("button", { name: "Add Policy" }).click();
  const dialog = page.getByRole("dialog", { name: "Create New Policy" });
  await dialog.getByLabel("Policy Name *").fill("Floating Seats");
  await choose(dialog, "Product *", "Desktop App");
  await dialog.getByLabel("Max Machines").fill("5");
  await dialog.getByRole("button", { name: "Advanced Settings" }).click();
  await dialog.getByRole("switch", { name: "Use License Pool" }).click();
  await dialog.getByLabel("Max Licenses in Pool").fill("100");
  await dialog.getByRole("switch", { name: "Require Heartbeat" }).click();
  await dialog.getByLabel("Heartbeat Duration (seconds)").fill("300");
  await screenshot("create-form");
  await dialog.getByRole("button", { name: "Create Policy" }).click();
  await page.getByText('Policy "Floating Seats" created successfully!').waitFor();
  await dialog.waitFor({ state: "hidden" });
  const [sent] = service.sent("POST", /\/policies$/);
  assert.deepEqual(sent.body.data.relationships.product.data, { type: "products", id: desktop.id });
  assert.deepEqual(sent.body.data.attributes, {
    name: "Floating Seats",
    strict: false,
    floating: false,
    requireHeartbeat: true,
    heartbeatDuration: 300,
    expirationStrategy: "RESTRICT_ACCESS",
    authenticationStrategy: "TOKEN",
    maxMachines: 5,
    protected: false,
    requireCheckIn: false,
    encrypted: false,
    usePool: true,
    maxLicenses: 100,
  });
  await row("Floating Seats").waitFor();
  assert.deepEqual(await tracked(), ["Policy Created"]);
});

step("the product filter narrows the list and asks the service for that product", async () => {
  await choose(page, "Filter by product", "Server");
  await row("Floating Seats").waitFor({ state: "detached" });
  await row("Server Seats").waitFor();
  assert.ok(service.sent("GET", /\/policies$/).some((r) => r.query.get("product") === server.id));
  await screenshot("filtered");
  await choose(page, "Filter by product", "All Products");
  await row("Floating Seats").waitFor();
});

step("the details show the pool and heartbeat settings", async () => {
  await menu("Floating Seats", "View Details");
  const dialog = page.getByRole("dialog", { name: "Policy Details" });
  await dialog.getByText("Desktop App", { exact: true }).waitFor();
  await dialog.getByRole("button", { name: "Show" }).click();
  await dialog.getByText("Pool Enabled").waitFor();
  await dialog.getByText("Max 100 licenses").waitFor();
  await dialog.getByText("Heartbeat Required").waitFor();
  await screenshot("details");
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "hidden" });
});

step("an emptied limit in the edit removes it at the service", async () => {
  await menu("Floating Seats", "Edit Policy");
  const dialog = page.getByRole("dialog", { name: "Edit Policy" });
  const maxMachines = dialog.getByLabel("Max Machines");
  assert.equal(await maxMachines.inputValue(), "5");
  await maxMachines.fill("");
  await screenshot("edit-form");
  await dialog.getByRole("button", { name: "Update Policy" }).click();
  await page.getByText("Policy updated successfully").waitFor();
  const sent = service.sent("PATCH", /\/policies\/[^/]+$/).at(-1).body.data.attributes;
  assert.ok("maxMachines" in sent, "the emptied limit did not reach the service");
  assert.equal(sent.maxMachines, null);
  // Only the emptied limit goes: untouched members are left as the service stores them.
  assert.deepEqual(Object.keys(sent), ["maxMachines"]);
  // The duration column says "Unlimited" too: wait on the machine limit's own cell, which says
  // so only once the list has been fetched again after the change.
  const limitCell = row("Floating Seats").getByRole("cell").nth(5);
  await until(async () => (await limitCell.innerText()).trim() === "Unlimited");
  assert.equal((await limitCell.innerText()).trim(), "Unlimited");
  assert.deepEqual(await tracked(), ["Policy Created", "Policy Updated"]);
});

step("a policy is deleted only once its name is typed", async () => {
  await menu("Floating Seats", "Delete Policy");
  const dialog = page.getByRole("dialog", { name: "Delete Policy" });
  const confirm = dialog.getByRole("button", { name: "Yes, Delete Policy" });
  await dialog.getByPlaceholder("Enter policy name").fill("floating seats");
  assert.equal(await confirm.isDisabled(), true);
  await dialog.getByPlaceholder("Enter policy name").fill(" Floating Seats ");
  await screenshot("delete-confirm");
  await confirm.click();
  await page.getByText("Policy deleted successfully").waitFor();
  await row("Floating Seats").waitFor({ state: "detached" });
  assert.deepEqual(await tracked(), ["Policy Created", "Policy Updated", "Policy Deleted"]);
});

// WebKitGTK lets letters into a number field: the form must say so rather than send the
// policy without its duration, or do nothing. Chromium keeps the letters out of the field.
if (s.engine === "webkit") step("letters typed into Duration (seconds) are refused under the field and nothing is sent", async () => {
  const before = service.sent("POST", /\/policies$/).length;
  await page.getByRole("button", { name: "Add Policy" }).click();
  const dialog = page.getByRole("dialog", { name: "Create New Policy" });
  await dialog.getByLabel("Policy Name *").fill("Monthly Seats");
  await choose(dialog, "Product *", "Desktop App");
  await dialog.getByLabel("Duration (seconds)").fill("30d");
  await dialog.getByRole("button", { name: "Create Policy" }).click();
  assert.match(await messageUnder(dialog, "Duration (seconds)", /number/i), /number/i);
  await screenshot("duration-refused");
  await page.waitForTimeout(300);
  assert.equal(service.sent("POST", /\/policies$/).length, before, "a policy was sent to the service");
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await dialog.waitFor({ state: "hidden" });
});

await s.run();
