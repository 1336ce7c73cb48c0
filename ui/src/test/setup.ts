import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";
import { installFakeHost } from "@/shell/fakeHost";

// The page's own rpcClient registers its listener as its module loads, so a
// shell must exist before any test module is imported.
installFakeHost();

afterEach(() => cleanup());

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
