// The console is a desktop window, not a web document: no context menu and
// no shortcuts into the web view's developer tools or page source.

function isBlockedShortcut(event: KeyboardEvent): boolean {
  const key = event.key.toLowerCase();
  const mod = event.ctrlKey || event.metaKey;
  if (event.key === "F12") return true;
  if (mod && event.shiftKey && (key === "i" || key === "j" || key === "c")) return true;
  if (event.metaKey && event.altKey && (key === "i" || key === "j" || key === "c" || key === "u")) return true;
  if (mod && key === "u") return true;
  return false;
}

export function installDesktopGuards(target: Window = window): () => void {
  const onContextMenu = (event: Event) => event.preventDefault();
  const onKeyDown = (event: KeyboardEvent) => {
    if (isBlockedShortcut(event)) {
      event.preventDefault();
      event.stopPropagation();
    }
  };
  target.addEventListener("contextmenu", onContextMenu);
  target.addEventListener("keydown", onKeyDown, true);
  return () => {
    target.removeEventListener("contextmenu", onContextMenu);
    target.removeEventListener("keydown", onKeyDown, true);
  };
}
