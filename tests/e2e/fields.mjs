// What a user sees in and under a form field, measured in the page: the texts drawn over a
// field's box and the message shown beneath it. Used where the engines draw fields differently
// (WebKitGTK draws an empty date-and-time field as today's date and lets letters into number
// fields), so the checks look at what is on screen rather than at the form's state.

import { until } from "./harness.mjs";

/**
 * How the field labelled `label` inside `scope` reads: `value`, the input's own text colour,
 * whether that text can be seen at all, and the visible texts whose box lies within the
 * field's box (an overlay such as "No expiry"), or its placeholder when the field draws one.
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

/** Whether the field reads "No expiry", with no date text of its own drawn beneath that. */
export async function readsNoExpiry(scope, label = "Expiry Date") {
  const r = await fieldReading(scope, label);
  const dateDrawn = ["date", "datetime-local"].includes(r.type) && r.ownTextVisible;
  return { ...r, noExpiry: r.overlays.includes("No expiry") && !dateDrawn };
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
