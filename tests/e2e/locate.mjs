// The in-page half of the WebDriver page adapter: finds elements the way the journeys name
// them (by role and accessible name, by label, by text, by placeholder, by CSS), so that a
// journey reads the same in WebKitGTK as in chromium. `locateSource` is sent with every
// WebDriver script and evaluated there; `steps` is a locator's chain, and the result is the list
// of elements it names, in document order.

function engine() {
  const normalize = (text) => String(text ?? "").replace(/\s+/g, " ").trim();
  const regexOf = (m) => (m && typeof m === "object" && "source" in m ? new RegExp(m.source, m.flags) : null);
  /** Playwright's text rules: a string matches case-insensitively as a part unless exact. */
  const matches = (text, m, exact) => {
    const re = regexOf(m);
    const value = normalize(text);
    if (re) return re.test(value);
    const want = normalize(m);
    return exact ? value === want : value.toLowerCase().includes(want.toLowerCase());
  };

  const styleOf = (el) => el.ownerDocument.defaultView.getComputedStyle(el);
  const displayNone = (el) => {
    for (let e = el; e && e.nodeType === 1; e = e.parentElement) if (styleOf(e).display === "none") return true;
    return false;
  };
  const hiddenForAria = (el) => {
    if (displayNone(el)) return true;
    if (styleOf(el).visibility === "hidden") return true;
    for (let e = el; e && e.nodeType === 1; e = e.parentElement) {
      if (e.getAttribute("aria-hidden") === "true") return true;
      if (e.hasAttribute("inert")) return true;
    }
    return false;
  };
  const visible = (el) => {
    const rect = el.getBoundingClientRect();
    return rect.width > 0 && rect.height > 0 && styleOf(el).visibility !== "hidden" && !displayNone(el);
  };

  const inputRoles = {
    button: "button", submit: "button", reset: "button", image: "button", checkbox: "checkbox", radio: "radio",
    range: "slider", number: "spinbutton", search: "searchbox", email: "textbox", tel: "textbox", text: "textbox",
    url: "textbox", "": "textbox",
  };
  const roleOf = (el) => {
    const explicit = (el.getAttribute("role") || "").trim().split(/\s+/)[0];
    if (explicit && explicit !== "none" && explicit !== "presentation") return explicit;
    const tag = el.localName;
    if (tag === "a" || tag === "area") return el.hasAttribute("href") ? "link" : null;
    if (tag === "button") return "button";
    if (tag === "input") {
      const type = (el.getAttribute("type") || "").toLowerCase();
      if (el.hasAttribute("list") && ["", "text", "search", "email", "tel", "url"].includes(type)) return "combobox";
      return inputRoles[type] ?? null;
    }
    if (tag === "select") return el.multiple || el.size > 1 ? "listbox" : "combobox";
    if (tag === "textarea") return "textbox";
    if (/^h[1-6]$/.test(tag)) return "heading";
    if (tag === "tr") return "row";
    if (tag === "td") return el.closest("table")?.getAttribute("role") === "grid" ? "gridcell" : "cell";
    if (tag === "th") return el.getAttribute("scope") === "row" ? "rowheader" : "columnheader";
    if (tag === "table") return "table";
    if (tag === "thead" || tag === "tbody" || tag === "tfoot") return "rowgroup";
    if (tag === "ul" || tag === "ol") return "list";
    if (tag === "li") return "listitem";
    if (tag === "dialog") return "dialog";
    if (tag === "img") return el.getAttribute("alt") === "" ? null : "img";
    if (tag === "nav") return "navigation";
    if (tag === "main") return "main";
    if (tag === "option") return "option";
    if (tag === "hr") return "separator";
    if (tag === "progress") return "progressbar";
    return null;
  };
  const nameFromContentRoles = new Set([
    "button", "cell", "checkbox", "columnheader", "gridcell", "heading", "link", "menuitem", "menuitemcheckbox",
    "menuitemradio", "option", "radio", "row", "rowheader", "switch", "tab", "tooltip", "treeitem",
  ]);
  const blockish = (el) => !/^inline/.test(styleOf(el).display);

  function textOf(node, visited) {
    if (node.nodeType === 3) return node.data;
    if (node.nodeType !== 1) return "";
    const el = node;
    if (visited.has(el)) return "";
    visited.add(el);
    if (["script", "style", "noscript", "template"].includes(el.localName)) return "";
    if (displayNone(el) || el.getAttribute("aria-hidden") === "true") return "";
    const label = el.getAttribute("aria-label");
    if (label && label.trim()) return label;
    if (el.localName === "img") return el.getAttribute("alt") || "";
    if (el.localName === "input") return el.type === "button" || el.type === "submit" ? el.value : "";
    let out = "";
    for (const child of el.childNodes) out += textOf(child, visited);
    return blockish(el) ? ` ${out} ` : out;
  }

  function accessibleName(el) {
    const ids = (el.getAttribute("aria-labelledby") || "").trim();
    if (ids) {
      const parts = ids.split(/\s+/).map((id) => el.ownerDocument.getElementById(id)).filter(Boolean);
      if (parts.length) return normalize(parts.map((p) => textOf(p, new Set())).join(" "));
    }
    const label = el.getAttribute("aria-label");
    if (label && label.trim()) return normalize(label);
    if (el.labels && el.labels.length) return normalize(Array.from(el.labels, (l) => textOf(l, new Set([el]))).join(" "));
    if (el.localName === "img") return normalize(el.getAttribute("alt"));
    if (el.localName === "input" && ["button", "submit", "reset"].includes(el.type)) return normalize(el.value);
    const role = roleOf(el);
    if (role && nameFromContentRoles.has(role)) {
      const text = normalize(textOf(el, new Set()));
      if (text) return text;
    }
    return normalize(el.getAttribute("title") || el.getAttribute("placeholder") || "");
  }

  function labelTexts(el) {
    const texts = [];
    const ids = (el.getAttribute("aria-labelledby") || "").trim();
    if (ids)
      for (const id of ids.split(/\s+/)) {
        const ref = el.ownerDocument.getElementById(id);
        if (ref) texts.push(textOf(ref, new Set()));
      }
    if (el.getAttribute("aria-label")) texts.push(el.getAttribute("aria-label"));
    if (el.labels) for (const l of el.labels) texts.push(textOf(l, new Set([el])));
    return texts.map(normalize);
  }

  /** An element's own text, as Playwright's text engine reads it (hidden parts included). */
  function fullText(el) {
    if (el.localName === "input" && ["button", "submit", "reset"].includes(el.type)) return el.value;
    let out = "";
    for (const child of el.childNodes) {
      if (child.nodeType === 3) out += child.data;
      else if (child.nodeType === 1 && !["script", "style", "noscript", "template", "head"].includes(child.localName))
        out += fullText(child);
    }
    return out;
  }

  const descendants = (scope) => Array.from((scope.nodeType === 9 ? scope.documentElement : scope).querySelectorAll("*"));

  function byText(scope, m, exact) {
    const hits = descendants(scope).filter(
      (el) => !["script", "style", "noscript", "template", "head", "title", "html"].includes(el.localName) && matches(fullText(el), m, exact),
    );
    const set = new Set(hits);
    // The innermost element that holds the text: a match with a matching child yields to the child.
    return hits.filter((el) => !Array.from(el.children).some((c) => set.has(c)));
  }

  function run(steps, root) {
    let found = [root];
    for (const step of steps) {
      const next = [];
      const add = (el) => {
        if (!next.includes(el)) next.push(el);
      };
      if (step.kind === "nth") {
        const at = step.index < 0 ? found.length + step.index : step.index;
        found = found[at] ? [found[at]] : [];
        continue;
      }
      if (step.kind === "filter") {
        found = found.filter((el) => {
          if (step.hasText !== undefined && !matches(fullText(el), step.hasText, false)) return false;
          if (step.has && run(step.has, el).length === 0) return false;
          if (step.hasNot && run(step.hasNot, el).length > 0) return false;
          return true;
        });
        continue;
      }
      if (step.kind === "visible") {
        found = found.filter(visible);
        continue;
      }
      for (const scope of found) {
        if (step.kind === "css") for (const el of (scope.nodeType === 9 ? scope : scope).querySelectorAll(step.selector)) add(el);
        else if (step.kind === "text") for (const el of byText(scope, step.text, step.exact)) add(el);
        else if (step.kind === "placeholder") {
          for (const el of descendants(scope))
            if (el.hasAttribute("placeholder") && matches(el.getAttribute("placeholder"), step.text, step.exact)) add(el);
        } else if (step.kind === "label") {
          for (const el of descendants(scope))
            if (labelTexts(el).some((t) => matches(t, step.text, step.exact))) add(el);
        } else if (step.kind === "role") {
          for (const el of descendants(scope)) {
            if (roleOf(el) !== step.role || hiddenForAria(el)) continue;
            if (step.level !== undefined && Number(el.getAttribute("aria-level") || el.localName.slice(1)) !== step.level) continue;
            if (step.name !== undefined && !matches(accessibleName(el), step.name, step.exact)) continue;
            add(el);
          }
        }
      }
      found = next;
    }
    return found.filter((el) => el.nodeType === 1);
  }

  return { run, visible, accessibleName };
}

export const locateSource = `(${engine.toString()})()`;
