// The users screen against the stateful stand-in of the licensing service: create a user, a
// refused ban, a ban (the menu then offers Unban), and deletion offered only for users who are
// not active.
//
//   node users.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node users.mjs --host PATH/quorvel-e2e-host --artifacts DIR
//
// Exits non-zero naming the step that failed.

import assert from "node:assert/strict";
import { until } from "../harness.mjs";
import { openScreenSession } from "../screen_session.mjs";
import { chooseOption } from "../select.mjs";

const { service, page, step, run, screenshot, tracked, signIn } = await openScreenSession("users");
service.add("users", { attributes: { email: "idle@example.com", status: "INACTIVE", role: "user" } });

/** Waits for the record events `expected` (tracking never holds the page up), then a moment more to see any extra. */
async function expectTracked(expected) {
  const recorded = async () => (await tracked()).filter((name) => name !== "Account Switched");
  await until(async () => (await recorded()).length >= expected.length);
  await page.waitForTimeout(300);
  assert.deepEqual(await recorded(), expected);
}
const toast = (text) => page.locator("[data-sonner-toast]").getByText(text, { exact: true });
const rowOf = (email) => page.getByRole("row").filter({ hasText: email });
async function menuOf(email) {
  await rowOf(email).getByRole("button", { name: "Open menu" }).click();
  const menu = page.getByRole("menu");
  await menu.waitFor();
  return menu.getByRole("menuitem").allTextContents();
}

const banPath = /\/users\/[^/]+\/actions\/ban$/;

step("an account is connected and the users screen lists the stored user", async () => {
  await signIn("users");
  await rowOf("idle@example.com").getByText("Inactive").waitFor();
  await screenshot("list");
});

step("a user is created and named in the toast", async () => {
  await page.getByRole("button", { name: "Add User" }).click();
  const dialog = page.getByRole("dialog", { name: "Create New User" });
  await dialog.getByLabel("Email *").fill("ada@example.com");
  await dialog.getByLabel("First Name").fill("Ada");
  await dialog.getByLabel("Last Name").fill("Lovelace");
  await chooseOption(page, dialog.getByRole("combobox"), page.getByRole("option", { name: "Developer" }));
  await dialog.getByLabel("Permissions").fill("licenses.read, machines.read");
  await screenshot("create-form");
  await dialog.getByRole("button", { name: "Create User" }).click();
  await dialog.waitFor({ state: "hidden" });
  await toast('User "Ada Lovelace" created successfully!').waitFor();
  const [sent] = service.sent("POST", /\/users$/);
  assert.equal(sent.body.data.attributes.email, "ada@example.com");
  assert.deepEqual(sent.body.data.attributes.permissions, ["licenses.read", "machines.read"]);
  await rowOf("ada@example.com").getByText("Active", { exact: true }).waitFor();
  await expectTracked(["User Created"]);
});

step("deletion is offered only for users who are not active", async () => {
  assert.deepEqual(await menuOf("ada@example.com"), ["View Details", "Edit User", "Ban User"]);
  await screenshot("active-menu");
  await page.keyboard.press("Escape");
  assert.deepEqual(await menuOf("idle@example.com"), ["View Details", "Edit User", "Ban User", "Delete User"]);
  await page.keyboard.press("Escape");
});

step("a refused ban shows the service's detail in the dialog and records no event", async () => {
  service.refuse({ method: "POST", path: banPath, status: 422, detail: "user cannot be banned while on trial" });
  await menuOf("ada@example.com");
  await page.getByRole("menuitem", { name: "Ban User" }).click();
  const dialog = page.getByRole("alertdialog", { name: "Ban User" });
  await dialog.getByRole("button", { name: "Ban User" }).click();
  const alert = dialog.getByRole("alert");
  await alert.getByText(/user cannot be banned while on trial/).waitFor();
  assert.match(await alert.innerText(), /^Failed to ban user/);
  await screenshot("ban-refused");
  await expectTracked(["User Created"]);
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await dialog.waitFor({ state: "hidden" });
});

step("the user is banned and the menu then offers Unban", async () => {
  await menuOf("ada@example.com");
  await page.getByRole("menuitem", { name: "Ban User" }).click();
  const dialog = page.getByRole("alertdialog", { name: "Ban User" });
  assert.equal(await dialog.getByRole("alert").count(), 0);
  await dialog.getByRole("button", { name: "Ban User" }).click();
  await dialog.waitFor({ state: "hidden" });
  await toast('User "Ada Lovelace" banned successfully!').waitFor();
  await rowOf("ada@example.com").getByText("Banned").waitFor();
  assert.deepEqual(await menuOf("ada@example.com"), ["View Details", "Edit User", "Unban User", "Delete User"]);
  await screenshot("banned-menu");
  await page.keyboard.press("Escape");
  assert.equal(service.sent("POST", banPath).length, 2);
  await expectTracked(["User Created", "User Banned"]);
});

step("the banned user is deleted", async () => {
  await menuOf("ada@example.com");
  await page.getByRole("menuitem", { name: "Delete User" }).click();
  const dialog = page.getByRole("alertdialog", { name: "Delete User" });
  await dialog.getByRole("button", { name: "Delete User" }).click();
  await dialog.waitFor({ state: "hidden" });
  await toast('User "Ada Lovelace" deleted successfully!').waitFor();
  await rowOf("ada@example.com").waitFor({ state: "detached" });
  assert.equal(service.sent("DELETE", /\/users\/[^/]+$/).length, 1);
  await screenshot("deleted");
  await expectTracked(["User Created", "User Banned", "User Deleted"]);
});

await run();
