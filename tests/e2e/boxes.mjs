// Checks of what a user sees of a record table and a dialog, measured in the page: boxes of what
// is drawn against the boxes of the cells and of the window. Each function runs inside the page
// (given to page.evaluate), so it carries everything it needs.

/**
 * What is wrong with the rows of the record table in view: text or a badge drawn outside its
 * cell, text cut without an ellipsis or without its whole text on hover, a header cut, a row
 * menu under something else, the table scrolling sideways. An empty list when all is well.
 */
export function tableFaults() {
  const faults = [];
  const scroller = document.querySelector("[data-slot=record-table-scroll]");
  if (!scroller) return ["no record table on the screen"];
  const name = (node) => {
    const el = node.nodeType === Node.TEXT_NODE ? node.parentElement : node;
    const text = (node.textContent ?? "").trim().slice(0, 40);
    return `<${el.tagName.toLowerCase()}${el.getAttribute("data-slot") ? ` ${el.getAttribute("data-slot")}` : ""}> "${text}"`;
  };
  const view = scroller.getBoundingClientRect();
  const head = scroller.querySelector("thead")?.getBoundingClientRect();
  const top = head ? head.bottom : view.top;
  if (scroller.scrollWidth > scroller.clientWidth + 1)
    faults.push(`the table scrolls sideways (${scroller.scrollWidth} > ${scroller.clientWidth})`);
  for (const th of scroller.querySelectorAll("thead th")) {
    // A header may take two lines; it is cut when its words do not fit in them.
    const label = th.querySelector("button > span") ?? th;
    if (th.scrollWidth > th.clientWidth + 1 || label.scrollWidth > label.clientWidth + 1 || label.scrollHeight > label.clientHeight + 1)
      faults.push(`header ${name(th)} is cut (${label.scrollWidth}x${label.scrollHeight} in ${label.clientWidth}x${label.clientHeight})`);
  }
  const slack = 0.5;
  const outside = (box, cell) =>
    box.left < cell.left - slack || box.right > cell.right + slack || box.top < cell.top - slack || box.bottom > cell.bottom + slack;
  for (const row of scroller.querySelectorAll("tbody tr[data-slot=table-row]")) {
    const cells = row.querySelectorAll("td");
    if (cells.length < 2) continue;
    const r = row.getBoundingClientRect();
    // Only the rows wholly in view: those are what the user sees and can point at.
    if (r.top < top - slack || r.bottom > view.bottom + slack) continue;
    for (const td of cells) {
      const cell = td.getBoundingClientRect();
      if (td.scrollWidth > td.clientWidth + 1) faults.push(`${name(td)} holds more than its width (${td.scrollWidth} > ${td.clientWidth})`);
      const walker = document.createTreeWalker(td, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        let box;
        if (node.nodeType === Node.TEXT_NODE) {
          if (!node.textContent.trim()) continue;
          const range = document.createRange();
          range.selectNodeContents(node);
          box = range.getBoundingClientRect();
        } else {
          box = node.getBoundingClientRect();
        }
        if (box.width === 0 && box.height === 0) continue;
        // What is drawn of it: its box less what the boxes around it (inside the cell) clip.
        const drawn = { left: box.left, right: box.right, top: box.top, bottom: box.bottom };
        for (let up = node.parentElement; up && up !== td; up = up.parentElement) {
          const style = getComputedStyle(up);
          const clip = up.getBoundingClientRect();
          if (style.overflowX !== "visible") {
            drawn.left = Math.max(drawn.left, clip.left);
            drawn.right = Math.min(drawn.right, clip.right);
          }
          if (style.overflowY !== "visible") {
            drawn.top = Math.max(drawn.top, clip.top);
            drawn.bottom = Math.min(drawn.bottom, clip.bottom);
          }
        }
        if (drawn.right <= drawn.left || drawn.bottom <= drawn.top) continue;
        if (outside(drawn, cell))
          faults.push(
            `${name(node)} is drawn outside its cell: ${drawn.left.toFixed(1)}..${drawn.right.toFixed(1)} x ${drawn.top.toFixed(1)}..${drawn.bottom.toFixed(1)} in ${cell.left.toFixed(1)}..${cell.right.toFixed(1)} x ${cell.top.toFixed(1)}..${cell.bottom.toFixed(1)}`,
          );
        if (node.nodeType === Node.ELEMENT_NODE && node.scrollWidth > node.clientWidth + 1) {
          const style = getComputedStyle(node);
          if (style.overflowX === "visible") continue;
          if (style.textOverflow !== "ellipsis") faults.push(`${name(node)} is cut without an ellipsis`);
          const titled = node.closest("[title]");
          if (!titled || !td.contains(titled)) faults.push(`${name(node)} is cut with no whole text on hover`);
        }
      }
    }
    const menu = row.querySelector("button[aria-label='Open menu']");
    if (menu) {
      const b = menu.getBoundingClientRect();
      const hit = document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2);
      if (!hit || !menu.contains(hit)) faults.push(`the row menu of ${name(row.querySelector("td"))} lies under ${hit ? name(hit) : "nothing"}`);
      if (b.right > view.right + slack) faults.push(`the row menu of ${name(row.querySelector("td"))} lies beyond the table's edge`);
    }
  }
  return faults;
}

/** How many rows of the record table are wholly in view. */
export function rowsInView() {
  const scroller = document.querySelector("[data-slot=record-table-scroll]");
  if (!scroller) return 0;
  const view = scroller.getBoundingClientRect();
  const top = scroller.querySelector("thead")?.getBoundingClientRect().bottom ?? view.top;
  return [...scroller.querySelectorAll("tbody tr[data-slot=table-row]")].filter((row) => {
    const r = row.getBoundingClientRect();
    return row.querySelectorAll("td").length > 1 && r.top >= top - 0.5 && r.bottom <= view.bottom + 0.5;
  }).length;
}

/**
 * What of `selectors` (CSS, inside the open dialog) is not wholly in the window and free to be
 * pointed at: an empty list when each is in view and uncovered.
 */
export function outOfView(selectors) {
  const faults = [];
  const dialog = document.querySelector("[role=dialog][data-state=open], [role=alertdialog][data-state=open]");
  if (!dialog) return ["no open dialog"];
  for (const selector of selectors) {
    const el = dialog.querySelector(selector);
    if (!el) {
      faults.push(`${selector}: not in the dialog`);
      continue;
    }
    const b = el.getBoundingClientRect();
    if (b.top < 0 || b.left < 0 || b.bottom > innerHeight || b.right > innerWidth)
      faults.push(`${selector}: ${b.left.toFixed(0)},${b.top.toFixed(0)}..${b.right.toFixed(0)},${b.bottom.toFixed(0)} is not wholly in the ${innerWidth}x${innerHeight} window`);
    // Inside every box around it that clips (the dialog's scrolling body).
    for (let up = el.parentElement; up && up !== dialog.parentElement; up = up.parentElement) {
      const style = getComputedStyle(up);
      if (style.overflowY === "visible" && style.overflowX === "visible") continue;
      const clip = up.getBoundingClientRect();
      if (b.top < clip.top - 0.5 || b.bottom > clip.bottom + 0.5) faults.push(`${selector}: scrolled out of the dialog's body`);
    }
    const hit = document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2);
    if (!hit || !el.contains(hit)) faults.push(`${selector}: covered by <${hit?.tagName.toLowerCase()}> "${hit?.textContent?.slice(0, 40)}"`);
  }
  return faults;
}

/**
 * Where the open list of a record select lies against the dialog's footer and the window: an
 * empty list when it is wholly in the window, above the footer and uncovered.
 */
export function listFaults() {
  const faults = [];
  const panel = document.querySelector("[data-slot=record-select-panel]");
  const list = panel?.querySelector("[role=listbox]");
  if (!panel || !list) return ["no open list"];
  const b = panel.getBoundingClientRect();
  const footer = panel.closest("[role=dialog]")?.querySelector("[data-slot=dialog-footer]")?.getBoundingClientRect();
  if (b.top < 0 || b.bottom > innerHeight) faults.push(`the list (${b.top.toFixed(0)}..${b.bottom.toFixed(0)}) runs out of the window (${innerHeight})`);
  if (footer && b.bottom > footer.top + 0.5) faults.push(`the list ends at ${b.bottom.toFixed(0)}, under the footer at ${footer.top.toFixed(0)}`);
  const l = list.getBoundingClientRect();
  for (const y of [l.top + 4, (l.top + l.bottom) / 2, l.bottom - 4]) {
    const hit = document.elementFromPoint((l.left + l.right) / 2, y);
    if (!hit || !list.contains(hit)) faults.push(`the list at ${y.toFixed(0)} lies under <${hit?.tagName.toLowerCase()}> "${hit?.textContent?.slice(0, 40)}"`);
  }
  return faults;
}
