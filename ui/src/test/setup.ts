import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterAll, afterEach } from "vitest";
import { installFakeHost } from "@/shell/fakeHost";

// The page's own rpcClient registers its listener as its module loads, so a
// shell must exist before any test module is imported.
installFakeHost();

afterEach(() => cleanup());

// A toast's exit animation ends on a timer of its own that cleanup does not cancel; let it run
// out before the file's document is torn down, or it fires into a page that is gone.
afterAll(() => new Promise((resolve) => setTimeout(resolve, 300)));

// A loaded machine (the whole suite runs in parallel) can take well over the
// default second to settle a screen; a real fault still fails, only later.
configure({ asyncUtilTimeout: 10_000 });

// Browser facilities that jsdom lacks and the kit's primitives expect.
if (!window.matchMedia) {
  window.matchMedia = (query: string) =>
    ({
      matches: false,
      media: query,
      onchange: null,
      addEventListener: () => {},
      removeEventListener: () => {},
      addListener: () => {},
      removeListener: () => {},
      dispatchEvent: () => false,
    }) as MediaQueryList;
}
if (!("ResizeObserver" in window)) {
  class NoResize {
    observe() {}
    unobserve() {}
    disconnect() {}
  }
  Object.assign(window, { ResizeObserver: NoResize });
}
Element.prototype.scrollIntoView ??= () => {};
Element.prototype.hasPointerCapture ??= () => false;
Element.prototype.releasePointerCapture ??= () => {};
