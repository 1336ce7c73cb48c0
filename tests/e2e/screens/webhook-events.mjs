// The webhook events screen against the stateful stand-in of the service.
//
//   node tests/e2e/screens/webhook-events.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node tests/e2e/screens/webhook-events.mjs --host PATH/quorvel-e2e-host --artifacts DIR

import assert from "node:assert/strict";
import { openScreenSession } from "../screen_session.mjs";

const session = await openScreenSession("webhook-events");
const { page, service, step } = session;
const hostile = "<img src=x onerror=alert(1)>";
const endpoint = "https://hooks.example.com/keygen/in";

const failed = service.add("webhook-events", {
  attributes: {
    endpoint,
    event: "license.created",
    status: "FAILED",
    payload: JSON.stringify({ id: "evt-payload-7f3a", data: { id: "lic-7f3a", type: "licenses" } }),
    lastResponseCode: 502,
    lastResponseBody: "Bad Gateway",
  },
});
const markup = service.add("webhook-events", {
  attributes: { endpoint, event: "user.created", status: "DELIVERED", payload: hostile, lastResponseCode: 200, lastResponseBody: hostile },
});
const doomed = service.add("webhook-events", {
  attributes: { endpoint, event: "machine.deleted", status: "DELIVERED", payload: "{}", lastResponseCode: 204 },
});

const row = (id) => page.getByRole("row").filter({ hasText: id });

async function choose(id, item) {
  await row(id).getByRole("button", { name: "Open menu" }).click();
  await page.getByRole("menuitem", { name: item }).click();
}

step("the events screen lists the account's deliveries", async () => {
  await session.signIn("webhook-events");
  await page.getByRole("heading", { level: 1, name: "Webhook Events" }).waitFor();
  for (const e of [failed, markup, doomed]) await row(e.id).waitFor();
  await row(failed.id).getByText("Failed", { exact: true }).waitFor();
  await session.screenshot("list");
});

step("a failed event is retried: toast, and the list shows its new status", async () => {
  await row(markup.id).getByRole("button", { name: "Open menu" }).click();
  assert.equal(await page.getByRole("menuitem", { name: "Retry" }).count(), 0, "a delivered event offers no retry");
  await page.keyboard.press("Escape");
  await choose(failed.id, "Retry");
  await page.getByText("Webhook event retry initiated successfully").waitFor();
  await row(failed.id).getByText("Delivering", { exact: true }).waitFor();
  assert.equal(service.sent("POST", new RegExp(`/webhook-events/${failed.id}/actions/retry$`)).length, 1);
  assert.ok((await session.tracked()).includes("Webhook Event Retried"));
  await session.screenshot("retried");
});

step("the retried event's payload shows as a JSON tree", async () => {
  await choose(failed.id, "View Details");
  const dialog = page.getByRole("dialog", { name: "Webhook Event Details" });
  const tree = dialog.getByRole("tree");
  await tree.first().waitFor();
  // The first level is open: its scalar members show, deeper members stay folded.
  await tree.getByText('"evt-payload-7f3a"', { exact: true }).waitFor();
  await tree.getByText("data:", { exact: false }).first().waitFor();
  await dialog.getByText("Bad Gateway", { exact: true }).waitFor();
  await tree.first().scrollIntoViewIfNeeded();
  await session.screenshot("payload-tree");
  await dialog.getByRole("button", { name: "Close" }).first().click();
  await dialog.waitFor({ state: "hidden" });
});

step("a payload and body that look like markup show as text and create no element", async () => {
  await choose(markup.id, "View Details");
  const dialog = page.getByRole("dialog", { name: "Webhook Event Details" });
  await dialog.getByText(hostile, { exact: true }).first().waitFor();
  assert.equal(await dialog.getByText(hostile, { exact: true }).count(), 2);
  assert.equal(await page.locator("img[src='x']").count(), 0);
  assert.equal(await dialog.getByRole("tree").count(), 0);
  await dialog.getByText(hostile, { exact: true }).last().scrollIntoViewIfNeeded();
  await session.screenshot("payload-text");
  await dialog.getByRole("button", { name: "Close" }).first().click();
  await dialog.waitFor({ state: "hidden" });
  assert.ok(!session.consoleLines.some((line) => line.startsWith("dialog:")), "the page raised an alert");
});

step("a deleted event disappears from the list", async () => {
  await choose(doomed.id, "Delete");
  const confirm = page.getByRole("alertdialog", { name: "Delete Webhook Event" });
  await confirm.getByText(doomed.id, { exact: false }).waitFor();
  await session.screenshot("delete-confirmation");
  await confirm.getByRole("button", { name: "Delete Event" }).click();
  await page.getByText("Webhook event deleted successfully").waitFor();
  await row(doomed.id).waitFor({ state: "detached" });
  assert.equal(service.get("webhook-events", doomed.id), null);
  assert.ok((await session.tracked()).includes("Webhook Event Deleted"));
  await session.screenshot("deleted");
});

step("the host refused no command of the page", async () => {
  assert.deepEqual((await session.hostLog()).refused, []);
});

await session.run();
