// The products screen against the stand-in of the service:
// a code generated and a product created, edited and deleted by typing its name; an address
// that is no web address stays text; a refused create names the service's detail.
//
//   node tests/e2e/screens/products.mjs --console PATH/quorvel-webdriver-console --artifacts DIR
//   node tests/e2e/screens/products.mjs --host PATH/quorvel-e2e-host --artifacts DIR

import assert from "node:assert/strict";
import { openScreenSession } from "../screen_session.mjs";

const s = await openScreenSession("products", { apiVersion: "1.8" });
const { page, service, step, screenshot, tracked } = s;

service.add("products", { attributes: { name: "Sneaky Tool", url: "javascript:alert(1)", platforms: ["linux"] } });

const row = (name) => page.getByRole("row").filter({ has: page.getByText(name, { exact: true }) });
const menu = async (name, item) => {
  await row(name).getByRole("button", { name: "Open menu" }).click();
  await page.getByRole("menuitem", { name: item }).click();
};
const lastBody = (method, path) => service.sent(method, path).at(-1)?.body?.data;

step("the products screen lists the account's products with their codes", async () => {
  await s.signIn("products");
  await page.getByText("All Products", { exact: true }).waitFor();
  await row("Sneaky Tool").waitFor();
  await page.getByRole("columnheader", { name: "Code" }).waitFor();
  await screenshot("list");
});

step("a generated code goes out with the new product", async () => {
  await page.getByRole("button", { name: "Add Product" }).click();
  const dialog = page.getByRole("dialog", { name: "Create New Product" });
  await dialog.getByLabel("Product Name *").fill("Desktop App");
  await dialog.getByRole("button", { name: "Generate" }).click();
  const code = await dialog.getByLabel("Product Code (Optional)").inputValue();
  assert.match(code, /^desktop-app-[0-9a-z]{8}$/);
  await dialog.getByRole("checkbox", { name: "Linux" }).click();
  await dialog.getByLabel("Product URL (Optional)").fill("https://example.com/desktop");
  await screenshot("create-form");
  await dialog.getByRole("button", { name: "Create Product" }).click();
  await page.getByText('Product "Desktop App" created successfully!').waitFor();
  await dialog.waitFor({ state: "hidden" });
  const sent = lastBody("POST", /\/products$/);
  assert.equal(sent.attributes.name, "Desktop App");
  assert.equal(sent.attributes.code, code);
  assert.equal(sent.attributes.url, "https://example.com/desktop");
  await row("Desktop App").getByText(code).waitFor();
  assert.deepEqual(await tracked(), ["Product Created"]);
});

step("an edit changes the product and says so", async () => {
  await menu("Desktop App", "Edit Product");
  const dialog = page.getByRole("dialog", { name: "Edit Product" });
  await dialog.getByLabel("Product Name *").fill("Desktop App Pro");
  await dialog.getByRole("button", { name: "Update Product" }).click();
  await page.getByText('Product "Desktop App Pro" updated successfully!').waitFor();
  assert.equal(lastBody("PATCH", /\/products\/[^/]+$/).attributes.name, "Desktop App Pro");
  await row("Desktop App Pro").waitFor();
  assert.deepEqual(await tracked(), ["Product Created", "Product Updated"]);
});

step("a javascript: address is shown as text, a web address as a link", async () => {
  await menu("Sneaky Tool", "View Details");
  const dialog = page.getByRole("dialog", { name: "Product Details" });
  await dialog.getByText("javascript:alert(1)", { exact: true }).waitFor();
  assert.equal(await dialog.getByRole("link").count(), 0);
  await screenshot("details-javascript-url");
  await dialog.getByRole("button", { name: "Close" }).last().click();
  await menu("Desktop App Pro", "View Details");
  const link = page.getByRole("dialog", { name: "Product Details" }).getByRole("link", { name: "https://example.com/desktop" });
  assert.equal(await link.getAttribute("target"), "_blank");
  await screenshot("details");
  await page.keyboard.press("Escape");
});

step("a refused create names the service's detail and records nothing", async () => {
  service.refuse({ method: "POST", path: /\/products$/, status: 422, detail: "name has already been taken" });
  await page.getByRole("button", { name: "Add Product" }).click();
  const dialog = page.getByRole("dialog", { name: "Create New Product" });
  await dialog.getByLabel("Product Name *").fill("Desktop App Pro");
  await dialog.getByRole("button", { name: "Create Product" }).click();
  const alert = dialog.getByRole("alert");
  await alert.getByText(/name has already been taken/).waitFor();
  assert.match(await alert.innerText(), /^Failed to create product: /);
  await screenshot("create-refused");
  assert.deepEqual(await tracked(), ["Product Created", "Product Updated"]);
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await dialog.waitFor({ state: "hidden" });
});

step("a product is deleted only once its name is typed", async () => {
  await menu("Desktop App Pro", "Delete Product");
  const dialog = page.getByRole("dialog", { name: "Delete Product" });
  const confirm = dialog.getByRole("button", { name: "Yes, Delete Product" });
  await dialog.getByPlaceholder("Enter product name").fill("desktop app pro");
  assert.equal(await confirm.isDisabled(), true);
  await dialog.getByPlaceholder("Enter product name").fill("Desktop App Pro");
  await screenshot("delete-confirm");
  await confirm.click();
  await dialog.waitFor({ state: "hidden" });
  await row("Desktop App Pro").waitFor({ state: "detached" });
  assert.equal(service.sent("DELETE", /\/products\/[^/]+$/).length > 0, true);
  assert.deepEqual(await tracked(), ["Product Created", "Product Updated", "Product Deleted"]);
  await screenshot("after-delete");
});

await s.run();
