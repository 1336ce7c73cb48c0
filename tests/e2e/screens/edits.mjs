// Every Edit dialog against the stateful stand-in of the service: an untouched Update says there
// is nothing to update, sends nothing and leaves the stored record as it was (limits of 0, limits taken from the policy,
// metadata, subscriptions the form has no box for); an emptied field clears that one member at
// the service; and a licence's change answered after its dialog was closed leaves the next Edit
// dialog alone while its outcome still shows.
//
//   node tests/e2e/screens/edits.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node tests/e2e/screens/edits.mjs --host PATH/quorvel-e2e-host --artifacts DIR
//
// Exits non-zero naming the step that failed.

import assert from "node:assert/strict";
import { until } from "../harness.mjs";
import { openScreenSession } from "../screen_session.mjs";

const s = await openScreenSession("edits", { apiVersion: "1.8" });
const { page, service, step, screenshot } = s;
const { relation } = service;

// Stored values an edit form cannot show as they are, or that a careless edit writes back.
const product = service.add("products", {
  attributes: {
    name: "Studio Suite",
    code: "studio-suite",
    url: "https://example.com/studio",
    platforms: ["linux", "macos"],
    metadata: { tier: "gold", limits: { seats: 0 }, tags: ["beta", "eu"] },
  },
});
const policy = service.add("policies", {
  attributes: {
    name: "Zero Limits",
    duration: 0,
    maxMachines: 0,
    maxUses: 0,
    maxProcesses: 0,
    maxCores: null,
    metadata: { plan: "free" },
  },
  relationships: { product: relation("products", product.id) },
});
const licence = (name, attributes = {}) =>
  service.add("licenses", {
    attributes: { name, ...attributes },
    relationships: { policy: relation("policies", policy.id) },
  });
const zeroLicence = licence("Zero Licence", {
  maxMachines: 0,
  maxUses: 0,
  maxCores: 0,
  // No limit of its own: the policy's applies.
  maxProcesses: null,
  // Seconds and milliseconds the form's date-and-time field cannot show.
  expiry: "2031-05-17T09:41:27.512Z",
  permissions: ["license.read"],
  metadata: { seats: 3, owner: { team: "ops" } },
});
const alpha = licence("Alpha Licence");
const beta = licence("Beta Licence");
const machine = service.add("machines", {
  attributes: {
    fingerprint: "aa:bb:cc:dd:ee:01",
    name: "Build Box",
    platform: "Linux",
    hostname: "build-01",
    ip: "10.0.0.5",
    cores: 0,
    metadata: { rack: 4, zone: "b" },
  },
  relationships: { license: relation("licenses", zeroLicence.id) },
});
const user = service.add("users", {
  attributes: {
    email: "ada@example.test",
    firstName: "Ada",
    lastName: "Lovelace",
    role: "developer",
    permissions: ["license.read"],
    metadata: { team: "core" },
  },
});
const endpoint = service.add("webhook-endpoints", {
  attributes: {
    url: "https://hooks.example.test/keygen",
    // The second has no box in the form.
    subscriptions: ["license.created", "license.usage.incremented"],
    signatureAlgorithm: "ed25519",
  },
});

const row = (text) => page.getByRole("row").filter({ hasText: text });
const toast = (text) => page.locator("[data-sonner-toast]").getByText(text, { exact: true });
const snapshot = (type, id) => JSON.parse(JSON.stringify(service.get(type, id)));
/** The calls of one procedure the page made of the native side. */
const calls = (procedure) => s.rpcCalls().filter((c) => c.params?.path === procedure).length;
const updatesTracked = async () => (await s.tracked()).filter((name) => / Updated$/.test(name));

/** Shows a screen from the sidebar. */
async function show(link, heading) {
  await page.getByRole("link", { name: link, exact: true }).click();
  await page.getByRole("heading", { level: 1, name: heading, exact: true }).waitFor();
}

/** Opens the Edit dialog of the row holding `text` from its menu. */
async function openEdit(text, item, title) {
  await row(text).getByRole("button", { name: "Open menu" }).click();
  await page.getByRole("menuitem", { name: item, exact: true }).click();
  const dialog = page.getByRole("dialog", { name: title });
  await dialog.waitFor();
  return dialog;
}

/** Submits the dialog and waits for the PATCH of `path`; returns the attributes it carried. */
async function sendEdit(dialog, button, path) {
  const before = service.sent("PATCH", path).length;
  await dialog.getByRole("button", { name: button, exact: true }).click();
  await dialog.waitFor({ state: "hidden" });
  assert.ok(await until(() => service.sent("PATCH", path).length === before + 1), "no PATCH reached the service");
  const sent = service.sent("PATCH", path).at(-1).body.data;
  assert.equal(sent.relationships, undefined, "the edit sent relationships");
  return sent.attributes;
}

// One Edit dialog per kind, opened on the record above and left untouched.
const untouched = [
  { link: "Products", heading: "Products", type: "products", record: product, rowText: "Studio Suite", item: "Edit Product", title: "Edit Product", button: "Update Product", procedure: "product.update_product" },
  { link: "Policies", heading: "Policies", type: "policies", record: policy, rowText: "Zero Limits", item: "Edit Policy", title: "Edit Policy", button: "Update Policy", procedure: "policy.update_policy" },
  { link: "Licenses", heading: "Licenses", type: "licenses", record: zeroLicence, rowText: "Zero Licence", item: "Edit License", title: "Edit License", button: "Update License", procedure: "license.update_license" },
  { link: "Machines", heading: "Machines", type: "machines", record: machine, rowText: "aa:bb:cc:dd:ee:01", item: "Edit Machine", title: "Edit Machine", button: "Update Machine", procedure: "machine.update_machine" },
  { link: "Users", heading: "Users", type: "users", record: user, rowText: "ada@example.test", item: "Edit User", title: "Edit User", button: "Update User", procedure: "user.update_user" },
  { link: "Endpoints", heading: "Webhook Endpoints", type: "webhook-endpoints", record: endpoint, rowText: "hooks.example.test", item: "Edit", title: "Edit Webhook Endpoint", button: "Update Webhook Endpoint", procedure: "webhook_endpoint.update_webhook_endpoint" },
];

const NOTHING_TO_UPDATE = "Nothing to update: no field was changed";

/** Opens the untouched Edit dialog of `k`, presses Update and checks it says so and nothing was sent or changed. */
async function untouchedUpdate(k) {
  const path = new RegExp(`/${k.type}/${k.record.id}$`);
  const stored = snapshot(k.type, k.record.id);
  const procedureCalls = calls(k.procedure);
  const events = await updatesTracked();
  const dialog = await openEdit(k.rowText, k.item, k.title);
  await dialog.getByRole("button", { name: k.button, exact: true }).click();
  // The policy dialog tells its refusals in a toast, the others in their alert.
  if (k.type === "policies") await toast(NOTHING_TO_UPDATE).waitFor();
  else await dialog.getByRole("alert").getByText(NOTHING_TO_UPDATE, { exact: true }).waitFor();
  await screenshot(`${k.type}-edit-untouched`);
  // Anything sent would have been under way by now.
  await page.waitForTimeout(400);
  assert.equal(await dialog.isVisible(), true, `the untouched ${k.title} closed as if it had saved`);
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await dialog.waitFor({ state: "hidden" });
  assert.deepEqual(service.sent("PATCH", path), [], `the untouched ${k.title} sent a PATCH`);
  assert.equal(calls(k.procedure), procedureCalls, `the untouched ${k.title} called ${k.procedure}`);
  assert.deepEqual(snapshot(k.type, k.record.id), stored);
  assert.deepEqual(await updatesTracked(), events);
  assert.equal(await page.getByRole("dialog").count(), 0, "a dialog is still open");
}

step("an account is added and the products screen lists the stored product", async () => {
  await s.signIn("products");
  await row("Studio Suite").waitFor();
});

for (const k of untouched) {
  // Each kind's further edits follow its untouched one, on the screen it left open.
  step(`an untouched Edit ${k.type} dialog says there is nothing to update, sends nothing and changes nothing`, async () => {
    if (k.type !== "products") await show(k.link, k.heading);
    await row(k.rowText).waitFor();
    await untouchedUpdate(k);
  });

  if (k.type === "products")
    step("a product name of only blanks is refused under its field and nothing is sent", async () => {
      const path = new RegExp(`/products/${product.id}$`);
      const dialog = await openEdit("Studio Suite", "Edit Product", "Edit Product");
      await dialog.getByLabel("Product Name *").fill("   ");
      await dialog.getByRole("button", { name: "Update Product", exact: true }).click();
      await dialog.getByText("Product name is required", { exact: true }).waitFor();
      await screenshot("product-blank-name");
      assert.deepEqual(service.sent("PATCH", path), []);
      await dialog.getByRole("button", { name: "Cancel" }).click();
      await dialog.waitFor({ state: "hidden" });
      assert.equal(service.get("products", product.id).attributes.name, "Studio Suite");
    });

  if (k.type === "licenses")
    step("a fraction in Max Machines is refused under the field and nothing is sent", async () => {
      const path = new RegExp(`/licenses/${zeroLicence.id}$`);
      const procedureCalls = calls("license.update_license");
      const dialog = await openEdit("Zero Licence", "Edit License", "Edit License");
      await dialog.getByLabel("Max Machines").fill("1.5");
      await dialog.getByRole("button", { name: "Update License", exact: true }).click();
      await dialog.getByText("Max machines must be a whole number", { exact: true }).waitFor();
      await screenshot("licence-fraction");
      assert.deepEqual(service.sent("PATCH", path), []);
      assert.equal(calls("license.update_license"), procedureCalls);
      await dialog.getByRole("button", { name: "Cancel" }).click();
      await dialog.waitFor({ state: "hidden" });
      assert.equal(service.get("licenses", zeroLicence.id).attributes.maxMachines, 0);
    });

  if (k.type === "products")
    step("emptied product metadata clears it at the service as an empty object, and only it", async () => {
      const path = new RegExp(`/products/${product.id}$`);
      const dialog = await openEdit("Studio Suite", "Edit Product", "Edit Product");
      await dialog.getByLabel("Metadata (Optional)").fill("");
      const sent = await sendEdit(dialog, "Update Product", path);
      assert.deepEqual(sent, { metadata: {} });
      const stored = service.get("products", product.id).attributes;
      assert.deepEqual(stored.metadata, {});
      assert.equal(stored.code, "studio-suite");
      assert.equal(stored.url, "https://example.com/studio");
      assert.deepEqual(stored.platforms, ["linux", "macos"]);
    });

  if (k.type === "licenses")
    step("a licence's change answered after its dialog closed leaves the next Edit License dialog alone", async () => {
      const alphaPath = new RegExp(`/licenses/${alpha.id}$`);
      const betaPath = new RegExp(`/licenses/${beta.id}$`);
      const release = service.hold({ method: "PATCH", path: alphaPath });
      let dialog;
      try {
        dialog = await openEdit("Alpha Licence", "Edit License", "Edit License");
        await dialog.getByLabel("License Name").fill("Alpha Renamed");
        await dialog.getByRole("button", { name: "Update License", exact: true }).click();
        assert.ok(await until(() => service.sent("PATCH", alphaPath).length === 1), "the change did not reach the service");
        await dialog.getByRole("button", { name: "Updating..." }).waitFor();
        await screenshot("alpha-in-flight");
        await page.keyboard.press("Escape");
        await dialog.waitFor({ state: "hidden" });

        dialog = await openEdit("Beta Licence", "Edit License", "Edit License");
        const name = dialog.getByLabel("License Name");
        assert.equal(await name.inputValue(), "Beta Licence");
        await name.fill("Beta Typed");
      } finally {
        release();
      }
      const listsBefore = service.sent("GET", /\/licenses$/).length;
      await toast('License "Alpha Renamed" updated successfully!').waitFor();
      assert.deepEqual(service.sent("PATCH", alphaPath).at(-1).body.data.attributes, { name: "Alpha Renamed" });
      // A's change reloads the list (hidden behind B's dialog): B must outlast that too.
      assert.ok(await until(() => service.sent("GET", /\/licenses$/).length > listsBefore), "the list was not reloaded");
      await page.waitForTimeout(400);
      await screenshot("beta-left-alone");
      assert.equal(await dialog.isVisible(), true, "B's dialog was closed by A's outcome");
      assert.equal(await dialog.getByLabel("License Name").inputValue(), "Beta Typed");
      assert.equal(await dialog.getByRole("alert").count(), 0, "B's dialog shows an alert");
      assert.equal(await dialog.getByRole("button", { name: "Update License", exact: true }).isEnabled(), true);
      assert.deepEqual(service.sent("PATCH", betaPath), []);
      assert.equal((await s.tracked()).filter((e) => e === "License Updated").length, 1);
      await dialog.getByRole("button", { name: "Cancel" }).click();
      await dialog.waitFor({ state: "hidden" });
      await row("Alpha Renamed").waitFor();
      assert.equal(service.get("licenses", beta.id).attributes.name, "Beta Licence");
      assert.equal(service.get("licenses", alpha.id).attributes.name, "Alpha Renamed");
    });

  if (k.type === "machines")
    step("an emptied machine name goes as null, and only it, and the machine has none", async () => {
      const dialog = await openEdit("aa:bb:cc:dd:ee:01", "Edit Machine", "Edit Machine");
      await dialog.getByLabel("Name", { exact: true }).fill("");
      const sent = await sendEdit(dialog, "Update Machine", new RegExp(`/machines/${machine.id}$`));
      assert.deepEqual(sent, { name: null });
      const stored = service.get("machines", machine.id).attributes;
      assert.equal(stored.name, null);
      assert.equal(stored.hostname, "build-01");
      assert.deepEqual(stored.metadata, { rack: 4, zone: "b" });
    });

  if (k.type === "users")
    step("an emptied first name goes as null, and only it, and the user has none", async () => {
      const dialog = await openEdit("ada@example.test", "Edit User", "Edit User");
      await dialog.getByLabel("First Name").fill("");
      const sent = await sendEdit(dialog, "Update User", new RegExp(`/users/${user.id}$`));
      assert.deepEqual(sent, { firstName: null });
      const stored = service.get("users", user.id).attributes;
      assert.equal(stored.firstName, null);
      assert.equal(stored.lastName, "Lovelace");
      assert.equal(stored.role, "developer");
      assert.deepEqual(stored.metadata, { team: "core" });
    });
}

step("each kind's edit was tracked only where something was sent", async () => {
  await until(async () => (await updatesTracked()).length >= 4);
  await page.waitForTimeout(300);
  assert.deepEqual(await updatesTracked(), ["Product Updated", "License Updated", "Machine Updated", "User Updated"]);
});

await s.run();
