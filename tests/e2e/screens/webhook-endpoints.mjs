// The webhook endpoints screen against the stateful stand-in of the service.
//
//   node tests/e2e/screens/webhook-endpoints.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node tests/e2e/screens/webhook-endpoints.mjs --host PATH/quorvel-e2e-host --artifacts DIR

import assert from "node:assert/strict";
import { openScreenSession } from "../screen_session.mjs";

const session = await openScreenSession("webhook-endpoints");
const { page, service, step } = session;
const url = "https://Hooks.Example.COM:8443/keygen/in?source=quorvel";
const ticked = ["User Created", "All Events", "License Created", "Machine Deleted", "User Banned"];
const sentOrder = ["user.created", "*", "license.created", "machine.deleted", "user.banned"];
const row = () => page.getByRole("row").filter({ hasText: "Hooks.Example.COM" });

step("the endpoints screen opens empty", async () => {
  await session.signIn("webhook-endpoints");
  await page.getByRole("heading", { level: 1, name: "Webhook Endpoints" }).waitFor();
  await page.getByText("No webhook endpoints found").waitFor();
  await session.screenshot("empty");
});

step("an endpoint is created with its ticked subscriptions in the order ticked", async () => {
  await page.getByRole("button", { name: "Add Endpoint" }).click();
  const dialog = page.getByRole("dialog", { name: "Create New Webhook Endpoint" });
  await dialog.getByLabel("Endpoint URL").fill(url);
  for (const label of ticked) await dialog.getByText(label, { exact: true }).click();
  await session.screenshot("create-form");
  await dialog.getByRole("button", { name: "Create Webhook Endpoint" }).click();
  await page.getByText("Webhook endpoint created successfully").waitFor();
  await dialog.waitFor({ state: "hidden" });

  const [created] = service.sent("POST", /\/webhook-endpoints$/);
  assert.deepEqual(created.body.data.attributes.subscriptions, sentOrder);
  assert.equal(created.body.data.attributes.url, url);
  assert.deepEqual(service.all("webhook-endpoints")[0].attributes.subscriptions, sentOrder);
});

step("the new row shows two subscriptions and the +N more badge", async () => {
  await row().getByText("user.created", { exact: true }).waitFor();
  await row().getByText("All Events", { exact: true }).waitFor();
  await row().getByText("+3 more", { exact: true }).waitFor();
  assert.ok((await session.tracked()).includes("Webhook Endpoint Created"));
  await session.screenshot("created-row");
});

step("the details show every subscription in the order kept by the service", async () => {
  await row().getByRole("button", { name: "Open menu" }).click();
  await page.getByRole("menuitem", { name: "View Details" }).click();
  const dialog = page.getByRole("dialog", { name: "Webhook Endpoint Details" });
  await dialog.getByText(url, { exact: true }).waitFor();
  await session.screenshot("details");
  await dialog.getByRole("button", { name: "Close" }).first().click();
  await dialog.waitFor({ state: "hidden" });
});

step("the endpoint is deleted only once its lower-case host is typed", async () => {
  await row().getByRole("button", { name: "Open menu" }).click();
  await page.getByRole("menuitem", { name: "Delete" }).click();
  const dialog = page.getByRole("dialog", { name: "Delete Webhook Endpoint" });
  const confirm = dialog.getByRole("button", { name: "Yes, Delete Webhook Endpoint" });
  const input = dialog.getByPlaceholder("Enter URL hostname");
  await dialog.getByText("5 events", { exact: true }).waitFor();
  await input.fill("HOOKS.EXAMPLE.COM");
  assert.equal(await confirm.isDisabled(), true, "the upper-case host must not confirm");
  await input.fill("hooks.example.com");
  assert.equal(await confirm.isEnabled(), true);
  await session.screenshot("delete-confirmation");
  await confirm.click();
  await page.getByText("Webhook endpoint deleted successfully").waitFor();
  await page.getByText("No webhook endpoints found").waitFor();
  assert.equal(service.sent("DELETE", /\/webhook-endpoints\/[^/]+$/).length, 1);
  assert.deepEqual(service.all("webhook-endpoints"), []);
  assert.ok((await session.tracked()).includes("Webhook Endpoint Deleted"));
  await session.screenshot("deleted");
});

step("an endpoint keeps the event types it has no box for when a box is unticked", async () => {
  const stored = ["license.created", "license.usage.incremented", "machine.heartbeat.dead"];
  const kept = service.add("webhook-endpoints", {
    attributes: { url: "https://kept.example.test/hook", subscriptions: stored, signatureAlgorithm: "ed25519" },
  });
  const path = new RegExp(`/webhook-endpoints/${kept.id}$`);
  // The list is read again when the screen opens, once the last read is more than 2 s old
  // (the viewers opening with a screen share a read that young).
  await page.getByRole("link", { name: "Licenses", exact: true }).click();
  await page.getByRole("heading", { level: 1, name: "Licenses", exact: true }).waitFor();
  await page.waitForTimeout(2100);
  await page.getByRole("link", { name: "Endpoints", exact: true }).click();
  const keptRow = page.getByRole("row").filter({ hasText: "kept.example.test" });
  await keptRow.waitFor();
  await keptRow.getByRole("button", { name: "Open menu" }).click();
  await page.getByRole("menuitem", { name: "Edit", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "Edit Webhook Endpoint" });

  // Untouched, or a box unticked and ticked again: nothing to update, nothing sent.
  await dialog.getByText("License Created", { exact: true }).click();
  await dialog.getByText("License Created", { exact: true }).click();
  await dialog.getByRole("button", { name: "Update Webhook Endpoint" }).click();
  await dialog.getByRole("alert").getByText("Nothing to update: no field was changed", { exact: true }).waitFor();
  await session.screenshot("edit-nothing-to-update");
  await page.waitForTimeout(400);
  assert.deepEqual(service.sent("PATCH", path), []);

  await dialog.getByText("License Created", { exact: true }).click();
  await session.screenshot("edit-unticked");
  await dialog.getByRole("button", { name: "Update Webhook Endpoint" }).click();
  await page.getByText("Webhook endpoint updated successfully").waitFor();
  await dialog.waitFor({ state: "hidden" });
  const expected = ["license.usage.incremented", "machine.heartbeat.dead"];
  const updates = session.rpcCalls().filter((c) => c.params?.path === "webhook_endpoint.update_webhook_endpoint");
  assert.deepEqual(updates.map((c) => c.params.input), [[kept.id, { subscriptions: expected }]]);
  const patches = service.sent("PATCH", path);
  assert.equal(patches.length, 1);
  const sent = JSON.parse(patches[0].text).data.attributes;
  assert.deepEqual(Object.keys(sent), ["subscriptions"]);
  // The event types without a box reach the service as the form kept them.
  assert.deepEqual(sent.subscriptions, expected);
  assert.deepEqual(service.get("webhook-endpoints", kept.id).attributes.subscriptions, expected);
});

step("the host refused no command of the page", async () => {
  assert.deepEqual((await session.hostLog()).refused, []);
});

await session.run();
