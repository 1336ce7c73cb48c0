// The few page and locator calls the journeys use, over a WebDriver session (selenium-webdriver
// against WebKitWebDriver), with the meaning they have in Playwright: locators are chains
// resolved afresh on every use, actions wait for a single visible element, waits poll until
// `patience` runs out. Elements are found in the page by locate.mjs.

import { writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { patience, sourceDir } from "./harness.mjs";
import { locateSource } from "./locate.mjs";

const { Key, Origin } = createRequire(join(sourceDir, "ui/package.json"))("selenium-webdriver");

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const matcher = (m) => (m instanceof RegExp ? { source: m.source, flags: m.flags } : m);

const keys = {
  Escape: Key.ESCAPE,
  Enter: Key.ENTER,
  Tab: Key.TAB,
  End: Key.END,
  Home: Key.HOME,
  PageUp: Key.PAGE_UP,
  PageDown: Key.PAGE_DOWN,
  Backspace: Key.BACK_SPACE,
  ArrowDown: Key.ARROW_DOWN,
  ArrowUp: Key.ARROW_UP,
  Space: Key.SPACE,
};

/** Runs `body` (a function of `els`, the located elements, and `arg`) in the page. */
function inPage(driver, steps, body, arg) {
  const script = `const els = ${locateSource}.run(arguments[0], document); return (${body})(els, arguments[1]);`;
  return driver.executeScript(script, steps, arg);
}

class TimeoutError extends Error {}

async function poll(what, check, timeout = patience) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value !== undefined && value !== false) return value;
    } catch (e) {
      last = e;
    }
    if (Date.now() >= deadline) throw new TimeoutError(`${what}: not within ${timeout} ms${last ? ` (${last.message})` : ""}`);
    await sleep(100);
  }
}

class Locator {
  constructor(page, steps, description) {
    this.page = page;
    this.steps = steps;
    this.description = description;
  }

  chain(step, text) {
    return new Locator(this.page, [...this.steps, step], `${this.description}${text}`);
  }
  getByRole(role, { name, exact, level } = {}) {
    return this.chain({ kind: "role", role, name: matcher(name), exact, level }, `.getByRole(${role}${name !== undefined ? `, "${name}"` : ""})`);
  }
  getByText(text, { exact } = {}) {
    return this.chain({ kind: "text", text: matcher(text), exact }, `.getByText("${text}")`);
  }
  getByLabel(text, { exact } = {}) {
    return this.chain({ kind: "label", text: matcher(text), exact }, `.getByLabel("${text}")`);
  }
  getByPlaceholder(text, { exact } = {}) {
    return this.chain({ kind: "placeholder", text: matcher(text), exact }, `.getByPlaceholder("${text}")`);
  }
  locator(selector) {
    return this.chain({ kind: "css", selector }, `.locator(${selector})`);
  }
  filter({ has, hasNot, hasText } = {}) {
    return this.chain(
      { kind: "filter", has: has?.steps, hasNot: hasNot?.steps, hasText: matcher(hasText) },
      `.filter(${hasText ?? has?.description ?? ""})`,
    );
  }
  nth(index) {
    return this.chain({ kind: "nth", index }, `.nth(${index})`);
  }
  first() {
    return this.nth(0);
  }
  last() {
    return this.nth(-1);
  }

  async count() {
    return inPage(this.page.driver, this.steps, (els) => els.length);
  }
  async allTextContents() {
    return inPage(this.page.driver, this.steps, (els) => els.map((el) => el.textContent));
  }

  /** The one element this names, once it is there and visible (Playwright's strict actions). */
  async element(state = "visible") {
    return poll(`${this.description} ${state}`, async () => {
      const found = await inPage(
        this.page.driver,
        this.steps,
        (els, state) => {
          if (els.length > 1) return { strict: els.length };
          const el = els[0];
          if (!el) return null;
          if (state === "attached") return { el };
          const r = el.getBoundingClientRect();
          const style = getComputedStyle(el);
          if (!(r.width > 0 && r.height > 0) || style.visibility === "hidden") return null;
          return { el };
        },
        state,
      );
      if (found?.strict) throw new Error(`strict mode violation: ${this.description} names ${found.strict} elements`);
      return found?.el ?? false;
    });
  }

  async waitFor({ state = "visible", timeout } = {}) {
    await poll(
      `${this.description} to be ${state}`,
      async () => {
        const seen = await inPage(this.page.driver, this.steps, (els) =>
          els.map((el) => {
            const r = el.getBoundingClientRect();
            return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== "hidden";
          }),
        );
        if (seen.length > 1 && (state === "visible" || state === "attached"))
          throw new Error(`strict mode violation: ${this.description} names ${seen.length} elements`);
        if (state === "visible") return seen[0] === true;
        if (state === "attached") return seen.length === 1;
        if (state === "detached") return seen.length === 0;
        if (state === "hidden") return seen.every((v) => !v);
        throw new Error(`unknown state ${state}`);
      },
      timeout ?? patience,
    );
  }

  /** A press and release of the primary button at the element's centre, as a user clicks. */
  async click() {
    await this.element();
    await poll(`${this.description} enabled`, async () => !(await this.isDisabled()));
    // As Playwright does: the element must hold still for two frames (a menu or list that
    // opens with an animation moves under the pointer otherwise). React may draw the element
    // anew meanwhile (a calendar's days after its month changes): each try finds it again.
    const el = await poll(`${this.description} to hold still`, async () => {
      const found = await this.element();
      const still = await this.page.driver.executeScript(
        `const el = arguments[0];
         el.scrollIntoView({block: 'nearest', inline: 'nearest'});
         const box = () => JSON.stringify(el.getBoundingClientRect());
         const frame = () => new Promise((done) => requestAnimationFrame(done));
         const before = box();
         return frame().then(frame).then(() => el.isConnected && box() === before);`,
        found,
      );
      return still && found;
    });
    await this.page.driver.actions().move({ origin: el }).press().release().perform();
  }

  /**
   * Replaces the field's text by typing, as a user does: click, End, one Backspace per
   * character, then the keys. Date and time fields take their value as Playwright's fill sets it.
   */
  async fill(value) {
    const el = await this.element();
    const kind = await this.page.driver.executeScript("return arguments[0].type || arguments[0].localName;", el);
    if (["date", "time", "datetime-local", "month", "week"].includes(kind)) {
      await this.page.driver.executeScript(
        `const el = arguments[0];
         const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
         setter.call(el, arguments[1]);
         el.dispatchEvent(new Event("input", { bubbles: true }));
         el.dispatchEvent(new Event("change", { bubbles: true }));`,
        el,
        value,
      );
      return;
    }
    await this.click();
    // The caret to the end (End alone stops at the end of a textarea's line), then one
    // Backspace per character: the driver's own clear does not reach React.
    const length = await this.page.driver.executeScript(
      `const el = arguments[0];
       if (el.localName === "textarea") el.setSelectionRange(el.value.length, el.value.length);
       return String(el.value ?? "").length;`,
      el,
    );
    const keys = [...(kind === "textarea" ? [] : [Key.END]), ...Array(length).fill(Key.BACK_SPACE), value];
    await this.page.driver.actions().sendKeys(...keys).perform();
  }

  async inputValue() {
    const el = await this.element("attached");
    return this.page.driver.executeScript("return arguments[0].value;", el);
  }
  async isDisabled() {
    const el = await this.element("attached");
    return this.page.driver.executeScript(
      `const el = arguments[0];
       if (el.disabled || el.closest("fieldset[disabled]")) return true;
       return !!el.closest("[aria-disabled=true]");`,
      el,
    );
  }
  async isEnabled() {
    return !(await this.isDisabled());
  }
  async isVisible() {
    return inPage(this.page.driver, this.steps, (els) => {
      const el = els[0];
      if (!el) return false;
      const r = el.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== "hidden";
    });
  }
  async innerText() {
    const el = await this.element("attached");
    return this.page.driver.executeScript("return arguments[0].innerText;", el);
  }
  async textContent() {
    const el = await this.element("attached");
    return this.page.driver.executeScript("return arguments[0].textContent;", el);
  }
  async getAttribute(name) {
    const el = await this.element("attached");
    return this.page.driver.executeScript("return arguments[0].getAttribute(arguments[1]);", el, name);
  }
  async boundingBox() {
    const el = await this.element("attached");
    return this.page.driver.executeScript(
      `const r = arguments[0].getBoundingClientRect();
       return r.width || r.height ? { x: r.x, y: r.y, width: r.width, height: r.height } : null;`,
      el,
    );
  }
  async evaluate(fn, arg) {
    const el = await this.element("attached");
    return this.page.driver.executeScript(`return (${fn})(arguments[0], arguments[1]);`, el, arg);
  }
  async scrollIntoViewIfNeeded() {
    const el = await this.element();
    await this.page.driver.executeScript("arguments[0].scrollIntoView({block: 'nearest', inline: 'nearest'});", el);
  }
  async press(key) {
    await this.click();
    await this.page.keyboard.press(key);
  }
}

/** The journeys' page, over one WebDriver session. */
export class WebDriverPage {
  constructor(driver) {
    this.driver = driver;
    this.root = new Locator(this, [], "page");
    this.keyboard = {
      press: async (key) => {
        const k = keys[key] ?? key;
        await this.driver.actions().keyDown(k).keyUp(k).perform();
      },
      type: async (text) => {
        await this.driver.actions().sendKeys(text).perform();
      },
    };
    this.mouse = {
      click: async (x, y) => {
        await this.driver.actions().move({ origin: Origin.VIEWPORT, x: Math.round(x), y: Math.round(y) }).press().release().perform();
      },
    };
  }

  getByRole(...a) {
    return this.root.getByRole(...a);
  }
  getByText(...a) {
    return this.root.getByText(...a);
  }
  getByLabel(...a) {
    return this.root.getByLabel(...a);
  }
  getByPlaceholder(...a) {
    return this.root.getByPlaceholder(...a);
  }
  locator(selector) {
    return this.root.locator(selector);
  }

  async goto(url) {
    await this.driver.get(url);
  }
  // Playwright's page.url() is synchronous; here the address is read on demand.
  async url() {
    return this.driver.getCurrentUrl();
  }
  async waitForURL(pattern, { timeout } = {}) {
    const re =
      pattern instanceof RegExp || typeof pattern === "function"
        ? pattern
        : new RegExp(`^${pattern.split("**").map((p) => p.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")).join(".*")}$`);
    const holds = (address) => (typeof re === "function" ? re(new URL(address)) : re.test(address));
    await poll(`the address to match ${pattern}`, async () => holds(await this.driver.getCurrentUrl()), timeout);
  }
  async evaluate(fn, arg) {
    return this.driver.executeScript(`return (${fn})(arguments[0]);`, arg);
  }
  async waitForFunction(fn, arg, { timeout } = {}) {
    return poll(`${fn}`, async () => (await this.evaluate(fn, arg)) || false, timeout);
  }
  async waitForTimeout(ms) {
    await sleep(ms);
  }
  /** The web view's size: the window is resized until the page sees the asked-for viewport. */
  async setViewportSize({ width, height }) {
    const inner = async () => this.driver.executeScript("return [innerWidth, innerHeight];");
    await this.driver.manage().window().setRect({ width, height });
    await poll(`a ${width}x${height} viewport`, async () => {
      const [w, h] = await inner();
      return w === width && h === height;
    });
  }
  async viewportSize() {
    const [width, height] = await this.driver.executeScript("return [innerWidth, innerHeight];");
    return { width, height };
  }
  async screenshot({ path }) {
    // What is on the page may not be drawn yet: let two frames pass so that the picture shows
    // what a user sees, not the frame before a navigation's first paint.
    await this.driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()));",
    );
    const png = await this.driver.takeScreenshot();
    writeFileSync(path, Buffer.from(png, "base64"));
  }
}
