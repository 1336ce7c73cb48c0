import { afterEach, describe, expect, it } from "vitest";
import { installDesktopGuards } from "./desktopGuards";

let remove = () => {};
afterEach(() => remove());

function press(init: KeyboardEventInit): boolean {
  const event = new KeyboardEvent("keydown", { ...init, bubbles: true, cancelable: true });
  document.body.dispatchEvent(event);
  return event.defaultPrevented;
}

describe("desktop guards", () => {
  it("suppresses the context menu", () => {
    remove = installDesktopGuards();
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });

  it.each<[string, KeyboardEventInit, boolean]>([
    ["F12", { key: "F12" }, true],
    ["Ctrl+Shift+I", { key: "I", ctrlKey: true, shiftKey: true }, true],
    ["Cmd+Alt+I", { key: "i", metaKey: true, altKey: true }, true],
    ["Ctrl+U", { key: "u", ctrlKey: true }, true],
    ["Ctrl+B stays with the sidebar", { key: "b", ctrlKey: true }, false],
    ["plain typing", { key: "i" }, false],
  ])("%s", (_name, init, blocked) => {
    remove = installDesktopGuards();
    expect(press(init)).toBe(blocked);
  });
});
