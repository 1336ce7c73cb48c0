// The machines screen against the stateful stand-in of the licensing service: add a machine (a
// bad IP address is refused first), reset its heartbeat, deactivate it by typing the first 8
// characters of its id.
//
//   node machines.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node machines.mjs --host PATH/quorvel-e2e-host --artifacts DIR
//
// Exits non-zero naming the step that failed.

import assert from "node:assert/strict";
import { until } from "../harness.mjs";
import { openScreenSession } from "../screen_session.mjs";
import { chooseOption } from "../select.mjs";

const { service, page, step, run, screenshot, tracked, signIn } = await openScreenSession("machines");
const product = service.add("products", { attributes: { name: "Acme Desktop" } });
const policy = service.add("policies", {
  attributes: { name: "Heartbeat Policy", requireHeartbeat: true, heartbeatDuration: 600 },
  relationships: { product: service.relation("products", product.id) },
});
service.add("licenses", {
  attributes: { name: "Acme Pro" },
  relationships: { policy: service.relation("policies", policy.id) },
});

/** Waits for the record events `expected` (tracking never holds the page up), then a moment more to see any extra. */
async function expectTracked(expected) {
  const recorded = async () => (await tracked()).filter((name) => name !== "Account Switched");
  await until(async () => (await recorded()).length >= expected.length);
  await page.waitForTimeout(300);
  assert.deepEqual(await recorded(), expected);
}
const toast = (text) => page.locator("[data-sonner-toast]").getByText(text, { exact: true });
const machinesCalls = (method, path) => service.sent(method, path);
let machineId;

step("an account is connected and the machines screen opens empty", async () => {
  await signIn("machines");
  await page.getByText("No machines found").waitFor();
  await screenshot("empty");
});

step("an IP address 256.1.1.1 is refused and nothing is sent", async () => {
  await page.getByRole("button", { name: "Add Machine" }).click();
  const dialog = page.getByRole("dialog", { name: "Add New Machine" });
  await chooseOption(page, dialog.getByRole("combobox"), page.getByRole("option", { name: "Acme Pro" }));
  await dialog.getByLabel("Fingerprint *").fill("4f:9a:22:e1:7c:0b");
  await dialog.getByLabel("Platform").fill("Darwin/arm64");
  await dialog.getByLabel("IP Address").fill("256.1.1.1");
  await dialog.getByRole("button", { name: "Create Machine" }).click();
  await dialog.getByText("Must be a valid IP address", { exact: true }).waitFor();
  await screenshot("ip-refused");
  assert.deepEqual(machinesCalls("POST", /\/machines$/), []);
});

step("a corrected machine is added under the licence and announced by its id", async () => {
  const dialog = page.getByRole("dialog", { name: "Add New Machine" });
  await dialog.getByLabel("IP Address").fill("010.000.000.001");
  await dialog.getByText("Must be a valid IP address", { exact: true }).waitFor({ state: "hidden" });
  await dialog.getByLabel("CPU Cores").fill("8");
  await dialog.getByRole("button", { name: "Create Machine" }).click();
  await dialog.waitFor({ state: "hidden" });
  const [created] = service.all("machines");
  machineId = created.id;
  await toast(`Machine "${machineId.slice(0, 8)}" created successfully!`).waitFor();
  const [sent] = machinesCalls("POST", /\/machines$/);
  assert.equal(sent.body.data.attributes.fingerprint, "4f:9a:22:e1:7c:0b");
  assert.equal(sent.body.data.attributes.ip, "010.000.000.001");
  assert.equal(sent.body.data.attributes.cores, 8);
  assert.equal(sent.body.data.relationships.license.data.id, service.all("licenses")[0].id);
  const row = page.getByRole("row").filter({ hasText: "4f:9a:22:e1:7c:0b" });
  await row.getByText("Heartbeat", { exact: true }).waitFor();
  await row.getByText("Darwin/arm64").waitFor();
  await screenshot("added");
  await expectTracked(["Machine Created"]);
});

step("the heartbeat of a machine whose policy requires one is reset", async () => {
  const row = page.getByRole("row").filter({ hasText: "4f:9a:22:e1:7c:0b" });
  await row.getByRole("button", { name: "Open menu" }).click();
  await page.getByRole("menuitem", { name: "Reset Heartbeat" }).click();
  const dialog = page.getByRole("dialog", { name: "Reset Machine Heartbeat" });
  await dialog.getByText("600 seconds").waitFor();
  await screenshot("reset-heartbeat");
  await dialog.getByRole("button", { name: "Reset Heartbeat" }).click();
  await dialog.waitFor({ state: "hidden" });
  await toast(`Heartbeat reset successfully for "Machine ${machineId.slice(0, 8)}"`).waitFor();
  assert.equal(machinesCalls("POST", new RegExp(`/machines/${machineId}/actions/reset$`)).length, 1);
  await expectTracked(["Machine Created", "Machine Heartbeat Reset"]);
});

step("the machine is deactivated by typing the first 8 characters of its id", async () => {
  const row = page.getByRole("row").filter({ hasText: "4f:9a:22:e1:7c:0b" });
  await row.getByRole("button", { name: "Open menu" }).click();
  await page.getByRole("menuitem", { name: "Deactivate" }).click();
  const dialog = page.getByRole("dialog", { name: "Deactivate Machine" });
  const confirm = dialog.getByRole("button", { name: "Yes, Deactivate Machine" });
  await dialog.getByRole("textbox").fill(machineId.slice(0, 7));
  assert.equal(await confirm.isDisabled(), true);
  await dialog.getByRole("textbox").fill(machineId.slice(0, 8));
  await screenshot("deactivate-confirmation");
  await confirm.click();
  await dialog.waitFor({ state: "hidden" });
  await toast("Machine deactivated successfully").waitFor();
  await page.getByText("No machines found").waitFor();
  assert.equal(machinesCalls("DELETE", new RegExp(`/machines/${machineId}$`)).length, 1);
  assert.deepEqual(service.all("machines"), []);
  await screenshot("deactivated");
  await expectTracked(["Machine Created", "Machine Heartbeat Reset", "Machine Deactivated"]);
});

step("a machine holding an IPv6 address is renamed, and only its name is sent", async () => {
  const ipv6 = service.add("machines", {
    attributes: { fingerprint: "6e:6e:6e:6e:6e:06", name: "IPv6 Box", platform: "Linux", ip: "2001:db8::1", cores: 4 },
    relationships: { license: service.relation("licenses", service.all("licenses")[0].id) },
  });
  // The list is read again when the screen opens, once the last read is more than 2 s old
  // (the viewers opening with a screen share a read that young).
  await page.getByRole("link", { name: "Licenses", exact: true }).click();
  await page.getByRole("heading", { level: 1, name: "Licenses", exact: true }).waitFor();
  await page.waitForTimeout(2100);
  await page.getByRole("link", { name: "Machines", exact: true }).click();
  const row = page.getByRole("row").filter({ hasText: "6e:6e:6e:6e:6e:06" });
  await row.waitFor();
  await row.getByRole("button", { name: "Open menu" }).click();
  await page.getByRole("menuitem", { name: "Edit Machine" }).click();
  const dialog = page.getByRole("dialog", { name: "Edit Machine" });
  assert.equal(await dialog.getByLabel("IP Address").inputValue(), "2001:db8::1");
  await dialog.getByLabel("Name", { exact: true }).fill("IPv6 Box Renamed");
  await dialog.getByRole("button", { name: "Update Machine" }).click();
  await dialog.waitFor({ state: "hidden" });
  await toast('Machine "IPv6 Box Renamed" updated successfully!').waitFor();
  const [patch] = machinesCalls("PATCH", new RegExp(`/machines/${ipv6.id}$`));
  assert.deepEqual(JSON.parse(patch.text).data.attributes, { name: "IPv6 Box Renamed" });
  const stored = service.get("machines", ipv6.id).attributes;
  assert.equal(stored.name, "IPv6 Box Renamed");
  assert.equal(stored.ip, "2001:db8::1");
  await row.getByText("IPv6 Box Renamed").waitFor();
  await screenshot("ipv6-renamed");
});

await run();
