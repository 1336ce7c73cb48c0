// What a user sees in and under a form field, measured in the page: the texts drawn over a
// field's box and the message shown beneath it, and the expiry field's own picker. Used where the
// engines draw fields differently (WebKitGTK lets letters into number fields), so the checks look
// at what is on screen rather than at the form's state.

import { until } from "./harness.mjs";

/**
 * How the field labelled `label` inside `scope` reads: `value`, the input's own text colour,
 * whether that text can be seen at all, and the visible texts whose box lies within the
 * field's box (an overlay), or its placeholder when the field draws one.
 */
export async function fieldReading(scope, label) {
  return scope.getByLabel(label).evaluate((input) => {
    const box = input.getBoundingClientRect();
    const style = getComputedStyle(input);
    const alpha = (color) => {
      const m = /rgba?\(([^)]+)\)/.exec(color);
      if (!m) return color === "transparent" ? 0 : 1;
      const parts = m[1].split(/[ ,/]+/).filter(Boolean);
      return parts.length > 3 ? Number(parts[3]) : 1;
    };
    const textColor = style.getPropertyValue("-webkit-text-fill-color") || style.color;
    const ownTextVisible = alpha(style.color) > 0 && alpha(textColor) > 0 && Number(style.opacity) > 0;
    const inside = (r) => {
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      return r.width > 0 && r.height > 0 && x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
    };
    const overlays = [];
    const root = input.closest("form, [role=dialog]") ?? document.body;
    for (const el of root.querySelectorAll("*")) {
      if (el === input || el.children.length > 0) continue;
      const text = (el.textContent ?? "").replace(/\s+/g, " ").trim();
      if (!text) continue;
      const s = getComputedStyle(el);
      if (s.visibility === "hidden" || s.display === "none" || Number(s.opacity) === 0 || alpha(s.color) === 0) continue;
      if (inside(el.getBoundingClientRect())) overlays.push(text);
    }
    // A text-like field draws its placeholder while it is empty; a date field does not.
    const drawsPlaceholder = !["date", "datetime-local", "time", "month", "week"].includes(input.type);
    if (drawsPlaceholder && input.value === "" && input.placeholder) overlays.push(input.placeholder);
    return { type: input.type, value: input.value, ownTextVisible, overlays };
  });
}

/**
 * How the expiry field labelled `label` reads: `state` ("none", "set" or "unfinished", as the
 * field marks itself), `text` (all it shows, as one line), whether that text fits its box
 * (`clipped` when cut off), and `overlaps`: texts of other elements drawn over its box (none may
 * cover what the field shows, its own panel included).
 */
export async function expiryReading(scope, label = "Expiry Date") {
  return scope.getByLabel(label).evaluate((field) => {
    const box = field.getBoundingClientRect();
    const text = (field.innerText ?? "").replace(/\s+/g, " ").trim();
    const clipped = [field, ...field.querySelectorAll("*")].some((el) => el.scrollWidth > el.clientWidth + 1 && el.clientWidth > 0);
    const overlaps = [];
    // What can be drawn over the field: its own dialog (the page behind a modal dialog lies
    // under it) and the floating panels, which open above everything.
    const layers = [field.closest("[role=dialog]") ?? document.body, ...document.querySelectorAll("[data-radix-popper-content-wrapper]")];
    for (const el of layers.flatMap((layer) => [...layer.querySelectorAll("*")])) {
      if (field.contains(el) || el.contains(field) || el.children.length > 0) continue;
      const t = (el.textContent ?? "").replace(/\s+/g, " ").trim();
      if (!t) continue;
      const s = getComputedStyle(el);
      if (s.visibility === "hidden" || s.display === "none" || Number(s.opacity) === 0) continue;
      const r = el.getBoundingClientRect();
      const crosses = r.width > 0 && r.height > 0 && r.left < box.right && r.right > box.left && r.top < box.bottom && r.bottom > box.top;
      if (crosses) overlaps.push(t);
    }
    return { tag: field.localName, state: field.getAttribute("data-expiry"), text, clipped, overlaps };
  });
}

/** Whether the expiry field reads "No expiry" and nothing else. */
export async function readsNoExpiry(scope, label = "Expiry Date") {
  const r = await expiryReading(scope, label);
  return { ...r, noExpiry: r.state === "none" && r.text === "No expiry" && r.overlaps.length === 0 };
}

/** The picker panel of the expiry field, while it is open. */
export const expiryPicker = (page) => page.getByRole("dialog", { name: "Choose date and time" });

/** Sets a list of the page's own (a `select`) as a pick from its menu does, in either engine. */
async function chooseFromList(list, value) {
  await list.evaluate((el, v) => {
    const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
    setter.call(el, v);
    el.dispatchEvent(new Event("change", { bubbles: true }));
  }, String(value));
}

/**
 * Opens the expiry field labelled `label` and shows the month of `day` ("yyyy-MM-dd") through
 * the caption's year and month lists (the web view draws their menus outside the page, beyond a
 * driver's reach); returns the open panel.
 */
export async function showExpiryMonth(page, scope, day, label = "Expiry Date") {
  const picker = expiryPicker(page);
  if (!(await picker.isVisible())) await scope.getByLabel(label).click();
  await picker.waitFor();
  const [year, month] = day.split("-").map(Number);
  await chooseFromList(picker.getByLabel("Choose the Year", { exact: true }), year);
  await chooseFromList(picker.getByLabel("Choose the Month", { exact: true }), month - 1);
  return picker;
}

/** Clicks `day` ("yyyy-MM-dd") in the open panel (the month must be shown). */
export async function clickExpiryDay(picker, day) {
  await picker.locator(`td[data-day="${day}"]:not([data-outside]) button`).click();
}

/**
 * Chooses `when` ("yyyy-MM-ddTHH:mm", local time) in the expiry field as a user does: opens its
 * panel, shows the month, clicks the day, types the time and presses Done.
 */
export async function chooseExpiry(page, scope, when, label = "Expiry Date") {
  const [day, time] = when.split("T");
  const picker = await showExpiryMonth(page, scope, day, label);
  await clickExpiryDay(picker, day);
  await picker.getByLabel("Time", { exact: true }).fill(time);
  await picker.getByRole("button", { name: "Done" }).click();
  await picker.waitFor({ state: "detached" });
}

/** Empties the expiry field through its panel's Clear. */
export async function clearExpiry(page, scope, label = "Expiry Date") {
  await scope.getByLabel(label).click();
  const picker = expiryPicker(page);
  await picker.getByRole("button", { name: "Clear" }).click();
  await picker.waitFor({ state: "detached" });
}

/**
 * Waits for a message matching `pattern` shown beneath the field labelled `label` (within its
 * form item, below the input) and returns its text; throws naming what was there instead.
 */
export async function messageUnder(scope, label, pattern) {
  const read = () =>
    scope.getByLabel(label).evaluate((input, source) => {
      const re = new RegExp(source.source, source.flags);
      const box = input.getBoundingClientRect();
      const item = input.closest("[data-slot=form-item]") ?? input.parentElement?.parentElement ?? input.parentElement;
      const found = [];
      for (const el of item.querySelectorAll("*")) {
        if (el === input || el.children.length > 0) continue;
        const text = (el.textContent ?? "").replace(/\s+/g, " ").trim();
        const r = el.getBoundingClientRect();
        if (!text || r.height === 0 || r.top < box.bottom - 1) continue;
        if (re.test(text)) return { match: text };
        found.push(text);
      }
      return { found };
    }, { source: pattern.source, flags: pattern.flags });
  let last;
  const seen = await until(async () => {
    try {
      last = await read();
    } catch (e) {
      // The field is gone: the form closed (it sent what it had) or was replaced.
      last = { found: `the field is gone (${e.message.split("\n")[0]})` };
    }
    return last.match !== undefined;
  });
  if (!seen) throw new Error(`no message matching ${pattern} under "${label}"; beneath it: ${JSON.stringify(last?.found)}`);
  return last.match;
}
