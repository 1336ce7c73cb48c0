// Figures for the page: the size of its script and stylesheet (raw, gzip, brotli) and the time
// from navigation start to the first screen (the welcome page of a first start) in chromium,
// through quorvel-e2e-host and the real core.
//
//   node first_screen.mjs --host PATH/quorvel-e2e-host [--runs 15]
//
// The first load is reported on its own (cold: nothing compiled or cached yet); the median and
// worst of the following loads, each in a new tab, are the steady figure.

import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";
import { argument, sourceDir, startBrowser, startHost, startStandIn } from "./harness.mjs";

const hostPath = argument("host");
const runs = Number(argument("runs", "15"));

function sizes() {
  const dir = join(sourceDir, "ui/dist/assets");
  const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;
  for (const ext of [".js", ".css"]) {
    const files = readdirSync(dir).filter((f) => f.endsWith(ext));
    const data = Buffer.concat(files.map((f) => readFileSync(join(dir, f))));
    const gzip = gzipSync(data, { level: 9 }).length;
    const brotli = brotliCompressSync(data, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    console.log(`${ext.slice(1).padEnd(3)} ${files.join(", ")}: raw ${kb(data.length)}, gzip ${kb(gzip)}, brotli ${kb(brotli)}`);
  }
}

// Marks the moment the welcome heading enters the document, and the frame after it.
const probe = () => {
  const seen = () => {
    for (const h of document.querySelectorAll("h1"))
      if (h.textContent === "Welcome to Quorvel") return true;
    return false;
  };
  new MutationObserver((_, observer) => {
    if (window.__firstScreen || !seen()) return;
    window.__firstScreen = { dom: performance.now() };
    requestAnimationFrame(() => setTimeout(() => (window.__firstScreen.frame = performance.now()), 0));
    observer.disconnect();
  }).observe(document, { childList: true, subtree: true });
};

async function measure(context, url) {
  const page = await context.newPage();
  await page.addInitScript(probe);
  await page.goto(url);
  await page.waitForFunction(() => window.__firstScreen && window.__firstScreen.frame);
  const result = await page.evaluate(() => ({
    ...window.__firstScreen,
    fcp: performance.getEntriesByName("first-contentful-paint")[0]?.startTime ?? NaN,
    domContentLoaded: performance.getEntriesByType("navigation")[0].domContentLoadedEventEnd,
  }));
  await page.close();
  return result;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(0)} ms`;

sizes();
const standIn = await startStandIn();
const host = await startHost(hostPath, standIn.url);
const browser = await startBrowser({ guard: false });
try {
  const cold = await measure(browser.context, host.url);
  console.log(`cold load: first screen in the DOM ${ms(cold.dom)}, painted ${ms(cold.frame)} (FCP ${ms(cold.fcp)})`);
  const warm = [];
  for (let i = 0; i < runs; i += 1) warm.push(await measure(browser.context, host.url));
  const pick = (k) => warm.map((r) => r[k]);
  console.log(
    `${runs} loads: first screen painted median ${ms(median(pick("frame")))}, worst ${ms(Math.max(...pick("frame")))}; ` +
      `in the DOM median ${ms(median(pick("dom")))}; DOMContentLoaded median ${ms(median(pick("domContentLoaded")))}; ` +
      `FCP median ${ms(median(pick("fcp")))}`,
  );
  if (browser.blocked.length) throw new Error(`requests beyond 127.0.0.1: ${browser.blocked.join(", ")}`);
} finally {
  await browser.close();
  await host.stop();
  await standIn.close();
}
