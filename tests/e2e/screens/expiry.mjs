// The licence form's expiry field in every state, in the largest common and the smallest window:
// empty, open, a day picked with the keyboard and no time yet, a half-typed time, refused,
// set, cleared; and what the licence procedures and the stand-in of the service receive for no
// expiry, a chosen one and a cleared one.
//
//   node tests/e2e/screens/expiry.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node tests/e2e/screens/expiry.mjs --host PATH/quorvel-e2e-host --artifacts DIR
//
// Exits non-zero naming the step that failed.

import assert from "node:assert/strict";
import { chooseExpiry, clearExpiry, expiryPicker, expiryReading, messageUnder } from "../fields.mjs";
import { chooseOption } from "../select.mjs";
import { until } from "../harness.mjs";
import { openScreenSession } from "../screen_session.mjs";

const session = await openScreenSession("expiry");
const { service, page, step, screenshot } = session;
const { relation } = service;

const product = service.add("products", { attributes: { name: "Studio Suite" } });
const policy = service.add("policies", { attributes: { name: "Yearly" }, relationships: { product: relation("products", product.id) } });
const licence = (name, attributes = {}) =>
  service.add("licenses", { attributes: { name, ...attributes }, relationships: { policy: relation("policies", policy.id) } });
const open = licence("Open Licence");
const dated = licence("Dated Licence", { expiry: "2031-05-01T10:20:30.456Z" });

const inputs = (path) =>
  session
    .rpcCalls()
    .filter((c) => c.params.path === path)
    .map((c) => c.params.input);
const row = (name) => page.getByRole("row").filter({ has: page.getByText(name, { exact: true }) });
const toast = (text) => page.locator("[data-sonner-toast]").filter({ hasText: text });
const field = (dialog) => dialog.getByLabel("Expiry Date");

/** Waits until the field reads `text` in `state`, with nothing over it and nothing cut off. */
async function expectReading(dialog, state, text) {
  let reading;
  const seen = await until(async () => {
    reading = await expiryReading(dialog);
    return reading.state === state && reading.text === text;
  });
  assert.ok(seen, `the expiry field does not read ${state} "${text}": ${JSON.stringify(reading)}`);
  assert.deepEqual(reading.overlaps, [], `text drawn over the expiry field: ${JSON.stringify(reading)}`);
  assert.equal(reading.clipped, false, `the expiry field's text is cut off: ${JSON.stringify(reading)}`);
}

/** The element holding the keyboard focus, as the page sees it. */
const focused = () =>
  page.evaluate(() => {
    const el = document.activeElement;
    return {
      slot: el?.getAttribute("data-slot") ?? null,
      label: (el?.labels?.[0]?.textContent ?? el?.getAttribute("aria-label") ?? "").trim(),
      today: !!el?.closest("td")?.hasAttribute("data-today"),
    };
  });

/** The panel lies inside the window and off the field. */
async function expectPickerPlaced(dialog, size) {
  const panel = await expiryPicker(page).boundingBox();
  const box = await field(dialog).boundingBox();
  assert.ok(
    panel.x >= 0 && panel.y >= 0 && panel.x + panel.width <= size.width + 0.5 && panel.y + panel.height <= size.height + 0.5,
    `the picker runs off the ${size.width}x${size.height} window: ${JSON.stringify(panel)}`,
  );
  const apart = panel.y >= box.y + box.height - 0.5 || panel.y + panel.height <= box.y + 0.5;
  assert.ok(apart, `the picker covers the field: ${JSON.stringify({ panel, box })}`);
}

/** A local day as the field shows it ("Mar 4, 2031"), `days` from today. */
const dayText = (days) =>
  page.evaluate((n) => {
    const d = new Date();
    d.setDate(d.getDate() + n);
    return d.toLocaleDateString("en-US", { month: "short", day: "numeric", year: "numeric" });
  }, days);
/** The instant of a local date and time as the page sends it, and as the service is sent it. */
async function instant(when) {
  const iso = await page.evaluate((text) => {
    const [day, time] = text.split("T");
    const [y, m, d] = day.split("-").map(Number);
    const [h, min] = time.split(":").map(Number);
    return new Date(y, m - 1, d, h, min).toISOString();
  }, when);
  return { page: iso, service: iso.replace(".000Z", "Z") };
}

const sizes = [
  { width: 1340, height: 800 },
  { width: 800, height: 600 },
];

step("the licences screen opens", async () => {
  await session.signIn("licenses");
  await row("Open Licence").waitFor();
});

for (const size of sizes) {
  const tag = `${size.width}x${size.height}`;
  const createDialog = () => page.getByRole("dialog", { name: "Create New License" });

  step(`${tag}: an empty expiry reads No expiry and nothing else`, async () => {
    await page.setViewportSize(size);
    await page.getByRole("button", { name: "Add License" }).click();
    const dialog = createDialog();
    // In the smallest window the form scrolls, and the field starts below its visible part.
    await field(dialog).scrollIntoViewIfNeeded();
    await expectReading(dialog, "none", "No expiry");
    await screenshot(`${tag}-empty`);
  });

  step(`${tag}: open, the field still reads No expiry and the keyboard is on today`, async () => {
    const dialog = createDialog();
    await field(dialog).click();
    await expiryPicker(page).waitFor();
    await page.waitForFunction(() => document.getAnimations().length === 0);
    await expectReading(dialog, "none", "No expiry");
    await expectPickerPlaced(dialog, size);
    const start = await focused();
    assert.ok(start.slot === "calendar-day" && start.today, `the keyboard does not start on today: ${JSON.stringify(start)}`);
    assert.equal(await expiryPicker(page).getByLabel("Time", { exact: true }).inputValue(), "");
    await screenshot(`${tag}-open`);
    // Escape closes the panel alone, and the keyboard is back on the field.
    await page.keyboard.press("Escape");
    await expiryPicker(page).waitFor({ state: "detached" });
    await dialog.waitFor();
    assert.equal((await focused()).label, "Expiry Date");
  });

  step(`${tag}: a day picked with the keyboard and no time reads as unfinished`, async () => {
    const dialog = createDialog();
    await page.keyboard.press(size.width > 1000 ? "Enter" : "Space");
    await expiryPicker(page).waitFor();
    await until(async () => (await focused()).today);
    // A week on: the day below today.
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    const nextWeek = await dayText(7);
    await expectReading(dialog, "unfinished", `${nextWeek}, time not set`);
    // The keyboard goes on to the time, which is what is missing.
    assert.equal((await focused()).label, "Time");
    await page.waitForFunction(() => document.getAnimations().length === 0);
    await screenshot(`${tag}-day-without-time`);
  });

  step(`${tag}: a half-typed time never reads as a time`, async () => {
    const dialog = createDialog();
    await page.keyboard.type("05:");
    const nextWeek = await dayText(7);
    await expectReading(dialog, "unfinished", `${nextWeek}, time not valid`);
    await screenshot(`${tag}-half-typed`);
    await page.keyboard.press("Escape");
    await expiryPicker(page).waitFor({ state: "detached" });
    await expectReading(dialog, "unfinished", `${nextWeek}, time not valid`);
  });

  step(`${tag}: an unfinished expiry is refused under the field and nothing is sent`, async () => {
    const dialog = createDialog();
    const before = inputs("license.create_license").length;
    const posts = service.sent("POST", /\/licenses$/).length;
    await chooseOption(page, dialog.getByRole("combobox").filter({ hasText: "Select a policy" }), page.getByRole("option", { name: "Yearly" }));
    await dialog.getByRole("button", { name: "Create License" }).click();
    const message = await messageUnder(dialog, "Expiry Date", /date and a time/);
    assert.equal(message, "Enter both a date and a time, or clear the field for no expiry");
    assert.equal(await field(dialog).getAttribute("aria-invalid"), "true");
    await screenshot(`${tag}-refused`);
    await page.waitForTimeout(300);
    assert.equal(inputs("license.create_license").length, before, "a create was asked of the native side");
    assert.equal(service.sent("POST", /\/licenses$/).length, posts, "a create reached the service");
  });

  step(`${tag}: a typed time completes the expiry`, async () => {
    const dialog = createDialog();
    await field(dialog).click();
    const time = expiryPicker(page).getByLabel("Time", { exact: true });
    await time.fill("5:06");
    const nextWeek = await dayText(7);
    await expectReading(dialog, "set", `${nextWeek}, 05:06`);
    await page.keyboard.press("Enter");
    await expiryPicker(page).waitFor({ state: "detached" });
    await expectReading(dialog, "set", `${nextWeek}, 05:06`);
    assert.equal(await dialog.getByText("Enter both a date and a time", { exact: false }).count(), 0, "the refusal stays");
    await screenshot(`${tag}-set`);
  });

  step(`${tag}: cleared, the field reads No expiry again and the create sends no expiry`, async () => {
    const dialog = createDialog();
    await clearExpiry(page, dialog);
    await expectReading(dialog, "none", "No expiry");
    assert.equal((await focused()).label, "Expiry Date");
    await screenshot(`${tag}-cleared`);
    const name = `Never Ends ${tag}`;
    await dialog.getByLabel("License Name").fill(name);
    await dialog.getByRole("button", { name: "Create License" }).click();
    await toast(`License "${name}" created successfully!`).waitFor();
    await dialog.waitFor({ state: "hidden" });
    assert.equal(inputs("license.create_license").at(-1).expiry, null);
    const post = service.sent("POST", /\/licenses$/).at(-1);
    assert.equal(post.body.data.attributes.name, name);
    assert.equal("expiry" in post.body.data.attributes, false, JSON.stringify(post.body));
  });
}

step("create with a chosen expiry sends it as RFC 3339 text", async () => {
  await page.setViewportSize(sizes[0]);
  await page.getByRole("button", { name: "Add License" }).click();
  const dialog = page.getByRole("dialog", { name: "Create New License" });
  await dialog.getByLabel("License Name").fill("Ends Later");
  await chooseOption(page, dialog.getByRole("combobox").filter({ hasText: "Select a policy" }), page.getByRole("option", { name: "Yearly" }));
  await chooseExpiry(page, dialog, "2031-03-04T05:06");
  await expectReading(dialog, "set", "Mar 4, 2031, 05:06");
  await dialog.getByRole("button", { name: "Create License" }).click();
  await toast('License "Ends Later" created successfully!').waitFor();
  const expected = await instant("2031-03-04T05:06");
  assert.equal(inputs("license.create_license").at(-1).expiry, expected.page);
  assert.equal(service.sent("POST", /\/licenses$/).at(-1).body.data.attributes.expiry, expected.service);
});

/** Opens Edit License for the licence named `name`. */
async function edit(name) {
  await row(name).getByRole("button", { name: "Open menu" }).click();
  await page.getByRole("menuitem", { name: "Edit License" }).click();
  const dialog = page.getByRole("dialog", { name: "Edit License" });
  await field(dialog).waitFor();
  return dialog;
}
async function update(dialog, name) {
  await dialog.getByRole("button", { name: "Update License" }).click();
  await toast(`License "${name}" updated successfully!`).waitFor();
  await dialog.waitFor({ state: "hidden" });
}

step("edit of a licence without an expiry sets one", async () => {
  const dialog = await edit("Open Licence");
  await expectReading(dialog, "none", "No expiry");
  await chooseExpiry(page, dialog, "2032-07-08T09:10");
  await expectReading(dialog, "set", "Jul 8, 2032, 09:10");
  await screenshot("edit-set");
  await update(dialog, "Open Licence");
  const expected = await instant("2032-07-08T09:10");
  assert.deepEqual(inputs("license.update_license").at(-1), [open.id, { expiry: expected.page }]);
  const patch = service.sent("PATCH", new RegExp(`/licenses/${open.id}$`)).at(-1);
  assert.equal(patch.body.data.attributes.expiry, expected.service);
});

step("an expiry changed and set back to the stored date and time sends nothing, its seconds kept", async () => {
  const path = new RegExp(`/licenses/${dated.id}$`);
  const before = inputs("license.update_license").length;
  const dialog = await edit("Dated Licence");
  // The stored instant as the field offers it: a local date and time, to the minute.
  const storedWhen = await page.evaluate(() => {
    const d = new Date("2031-05-01T10:20:30.456Z");
    const two = (n) => String(n).padStart(2, "0");
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(d.getHours())}:${two(d.getMinutes())}`;
  });
  await chooseExpiry(page, dialog, "2031-06-02T08:00");
  await expectReading(dialog, "set", "Jun 2, 2031, 08:00");
  await chooseExpiry(page, dialog, storedWhen);
  await dialog.getByRole("button", { name: "Update License" }).click();
  await dialog.getByRole("alert").getByText("Nothing to update: no field was changed", { exact: true }).waitFor();
  await screenshot("edit-set-back");
  await page.waitForTimeout(400);
  assert.equal(inputs("license.update_license").length, before, "the expiry set back was sent");
  assert.deepEqual(service.sent("PATCH", path), []);
  assert.equal(service.get("licenses", dated.id).attributes.expiry, "2031-05-01T10:20:30.456Z");
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await dialog.waitFor({ state: "hidden" });
});

step("edit of a licence with an expiry shows it and a cleared one is sent as null", async () => {
  const dialog = await edit("Dated Licence");
  const stored = await page.evaluate(() => {
    const d = new Date("2031-05-01T10:20:30.456Z");
    const two = (n) => String(n).padStart(2, "0");
    return `${d.toLocaleDateString("en-US", { month: "short", day: "numeric", year: "numeric" })}, ${two(d.getHours())}:${two(d.getMinutes())}`;
  });
  await expectReading(dialog, "set", stored);
  await screenshot("edit-stored");
  await clearExpiry(page, dialog);
  await expectReading(dialog, "none", "No expiry");
  await update(dialog, "Dated Licence");
  assert.deepEqual(inputs("license.update_license").at(-1), [dated.id, { expiry: null }]);
  const patch = service.sent("PATCH", new RegExp(`/licenses/${dated.id}$`)).at(-1);
  assert.equal(patch.body.data.attributes.expiry, null);
  assert.equal(service.get("licenses", dated.id).attributes.expiry, null);
});

step("the host saw nothing refused", async () => {
  assert.deepEqual((await session.hostLog()).refused, []);
});

await session.run();
