// Numbers in metadata that a JavaScript number cannot hold, on the products screen against the
// stand-in of the service: the details and the edit form show the digits the service wrote; an
// edit, untouched, with one key added or with one key changed, leaves every other number exact
// (a 30-digit integer and a 34-digit decimal among them); and a list answer holding a number
// JSON refuses ends in the screen's error view.
//
//   node tests/e2e/screens/numbers.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node tests/e2e/screens/numbers.mjs --host PATH/quorvel-e2e-host --artifacts DIR

import assert from "node:assert/strict";
import { openScreenSession } from "../screen_session.mjs";
import { RawNumber } from "../service.mjs";

const s = await openScreenSession("numbers", { apiVersion: "1.8" });
const { page, service, step, screenshot } = s;

// 2^53 + 1 reads as 9007199254740992 in JavaScript; the decimal as 0.1.
const BIG = "9007199254740993";
const DEC = "0.1000000000000000055511151231257827";
// Beyond 64 bits: no native integer holds it either.
const HUGE = "123456789012345678901234567890";
const product = service.add("products", {
  attributes: {
    name: "Exact Numbers",
    metadata: { big: new RawNumber(BIG), dec: new RawNumber(DEC), huge: new RawNumber(HUGE), note: "keep", tier: "gold" },
  },
});

const row = (name) => page.getByRole("row").filter({ has: page.getByText(name, { exact: true }) });
const menu = async (name, item) => {
  await row(name).getByRole("button", { name: "Open menu" }).click();
  await page.getByRole("menuitem", { name: item }).click();
};
const lastPatch = () => service.sent("PATCH", /\/products\/[^/]+$/).at(-1)?.text ?? "";
const storedBig = () => String(service.get("products", product.id).attributes.metadata.big);

step("the details show the metadata's numbers with the service's digits", async () => {
  await s.signIn("products");
  await row("Exact Numbers").waitFor();
  await menu("Exact Numbers", "View Details");
  const dialog = page.getByRole("dialog", { name: "Product Details" });
  const block = dialog.locator("pre");
  await block.waitFor();
  const shown = await block.textContent();
  assert.match(shown, new RegExp(`"big": ${BIG},`));
  assert.match(shown, new RegExp(`"dec": ${DEC.replace(".", "\\.")},`));
  await screenshot("details-exact-numbers");
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "hidden" });
});

step("the edit form shows them so, and an untouched edit leaves the stored integer exact", async () => {
  await menu("Exact Numbers", "Edit Product");
  const dialog = page.getByRole("dialog", { name: "Edit Product" });
  const metadata = dialog.getByLabel("Metadata (Optional)");
  await metadata.waitFor();
  const text = await metadata.inputValue();
  assert.match(text, new RegExp(`"big": ${BIG},`));
  assert.match(text, new RegExp(`"dec": ${DEC.replace(".", "\\.")},`));
  await metadata.scrollIntoViewIfNeeded();
  await screenshot("edit-exact-numbers");
  const before = lastPatch();
  await dialog.getByRole("button", { name: "Update Product" }).click();
  await dialog.getByRole("alert").getByText("Nothing to update: no field was changed", { exact: true }).waitFor();
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await dialog.waitFor({ state: "hidden" });
  // Nothing was changed, so nothing is sent, and the stored integer keeps its digits.
  assert.equal(lastPatch(), before, "an untouched edit reached the service");
  assert.equal(storedBig(), BIG);
});

step("adding one key to the metadata sends the integer back with its digits", async () => {
  await menu("Exact Numbers", "Edit Product");
  const dialog = page.getByRole("dialog", { name: "Edit Product" });
  const metadata = dialog.getByLabel("Metadata (Optional)");
  await metadata.waitFor();
  const text = await metadata.inputValue();
  await metadata.fill(text.replace(/^\{/, '{\n  "seats": 5,'));
  await dialog.getByRole("button", { name: "Update Product" }).click();
  await page.getByText('Product "Exact Numbers" updated successfully!').waitFor();
  await dialog.waitFor({ state: "hidden" });
  const sent = lastPatch();
  assert.ok(sent.includes('"seats":5'), sent);
  assert.ok(sent.includes(`"big":${BIG}`), sent);
  assert.equal(storedBig(), BIG);
  // The answer to the edit shows the digits again.
  await menu("Exact Numbers", "View Details");
  const details = page.getByRole("dialog", { name: "Product Details" });
  assert.match(await details.locator("pre").textContent(), new RegExp(`"big": ${BIG},`));
  await page.keyboard.press("Escape");
});

step("changing one key sends every other number with the digits the service holds", async () => {
  await menu("Exact Numbers", "Edit Product");
  const dialog = page.getByRole("dialog", { name: "Edit Product" });
  const metadata = dialog.getByLabel("Metadata (Optional)");
  await metadata.waitFor();
  const text = await metadata.inputValue();
  assert.match(text, new RegExp(`"huge": ${HUGE},`));
  assert.match(text, /"note": "keep"/);
  await metadata.fill(text.replace('"note": "keep"', '"note": "changed"'));
  await dialog.getByRole("button", { name: "Update Product" }).click();
  await page.getByText('Product "Exact Numbers" updated successfully!').first().waitFor();
  await dialog.waitFor({ state: "hidden" });
  // The raw text that reached the service, digit for digit.
  const sent = lastPatch();
  assert.ok(sent.includes('"note":"changed"'), sent);
  assert.ok(sent.includes(`"huge":${HUGE}`), sent);
  assert.ok(sent.includes(`"dec":${DEC}`), sent);
  assert.ok(sent.includes(`"big":${BIG}`), sent);
  const stored = service.get("products", product.id).attributes.metadata;
  assert.equal(String(stored.huge), HUGE);
  assert.equal(String(stored.dec), DEC);
  assert.equal(stored.note, "changed");
});

step("a list answer holding a number JSON refuses ends in the screen's error view", async () => {
  // Every read of the list, retries included, holds the malformed number until allowed again.
  const broken = { ...product, attributes: { ...product.attributes, metadata: { n: new RawNumber("1e400e5") } } };
  service.refuse({ method: "GET", path: /\/products$/, status: 200, body: { data: [broken] }, times: -1 });
  await page.goto(await page.url());
  await page.getByText("Failed to load products").waitFor({ timeout: 60000 });
  await screenshot("list-with-malformed-number");
  assert.ok(service.sent("GET", /\/products$/).at(-1).url, "the list was asked for");
  service.allow();
});

await s.run();
