// The console's own window under WebDriver: an X server of its own (Xvfb), Debian's
// WebKitWebDriver, and quorvel-webdriver-console started by the driver with a fresh HOME and
// data directory, all on this machine. What the console recorded (analytics, crash reports,
// refused calls, the page's RPC requests, resources asked for beyond the machine) is read
// from the file it rewrites.

import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { sourceDir } from "./harness.mjs";
import { WebDriverPage } from "./webdriver_page.mjs";

const selenium = createRequire(join(sourceDir, "ui/package.json"))("selenium-webdriver");
const { Executor, HttpClient } = createRequire(join(sourceDir, "ui/package.json"))("selenium-webdriver/http");

export const webDriverPath = process.env.QUORVEL_WEBKIT_WEBDRIVER ?? "/usr/bin/WebKitWebDriver";
// Debian's own Python, which has GObject introspection (python3-gi).
const python = "/usr/bin/python3";
/** The console's own page address in its window. */
export const consoleUrl = "quorvel://localhost/";

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function freePort() {
  return new Promise((ok, fail) => {
    const server = createServer();
    server.on("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => ok(port));
    });
  });
}

/** An X server for this journey alone; resolves to its display name once it accepts clients. */
async function startXvfb(width, height) {
  const child = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (c) => {
    stderr += c;
  });
  const display = await new Promise((ok, fail) => {
    let out = "";
    const timer = setTimeout(() => fail(new Error(`Xvfb named no display:\n${stderr}`)), 30000);
    child.stdio[3].on("data", (c) => {
      out += c;
      if (out.includes("\n")) {
        clearTimeout(timer);
        ok(`:${out.trim()}`);
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      fail(new Error(`Xvfb exited (${code}):\n${stderr}`));
    });
  });
  process.on("exit", () => child.kill("SIGKILL"));
  const stop = () => stopChild(child);
  return { display, stop };
}

/** frames.py on `display`, writing to `dir`; resolves once it watches. */
async function watchDisplay(display, dir) {
  const child = spawn(python, [join(sourceDir, "tests/e2e/frames.py"), dir], {
    env: { ...process.env, DISPLAY: display },
    stdio: ["pipe", "pipe", "pipe"],
  });
  process.on("exit", () => child.kill("SIGKILL"));
  let output = "";
  child.stdout.on("data", (c) => {
    output += c;
  });
  child.stderr.on("data", (c) => {
    output += c;
  });
  const exited = new Promise((ok) => child.on("exit", ok));
  await Promise.race([
    (async () => {
      while (!output.includes("ready")) await sleep(20);
    })(),
    exited.then(() => {
      throw new Error(`frames.py ended early:\n${output}`);
    }),
  ]);
  let finished;
  const finish = () => {
    finished ??= (async () => {
      child.stdin.end();
      const code = await exited;
      if (code !== 0) throw new Error(`frames.py failed (${code}):\n${output}`);
      return JSON.parse(readFileSync(join(dir, "frames.json"), "utf8"));
    })();
    return finished;
  };
  return { finish };
}

function stopChild(child, signal = "SIGTERM") {
  return new Promise((ok) => {
    if (child.exitCode !== null || child.signalCode !== null) return ok();
    const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
    child.on("exit", () => {
      clearTimeout(timer);
      ok();
    });
    child.kill(signal);
  });
}

/**
 * The console's window driven by WebDriver. `consolePath` is quorvel-webdriver-console;
 * `publicApiUrl` the service's stand-in. The window starts at 1340 x 800 (its own default size).
 */
export async function startConsoleWindow(consolePath, publicApiUrl) {
  if (!existsSync(webDriverPath)) throw new Error(`${webDriverPath} is missing: install Debian's webkit2gtk-driver`);
  const work = mkdtempSync(join(tmpdir(), "quorvel-webkit-"));
  const record = join(work, "record.json");
  const xvfb = await startXvfb(1600, 1000);
  const port = await freePort();
  const env = {
    ...process.env,
    DISPLAY: xvfb.display,
    HOME: join(work, "home"),
    XDG_RUNTIME_DIR: join(work, "run"),
    NO_AT_BRIDGE: "1",
    // Not WEBKIT_DISABLE_COMPOSITING_MODE: without compositing the driver's screenshot never answers.
  };
  delete env.WAYLAND_DISPLAY;
  for (const dir of [env.HOME, env.XDG_RUNTIME_DIR]) mkdirSync(dir, { mode: 0o700 });
  // A process group of its own: the console and its web processes are the driver's children,
  // and all of them go when the journey ends, however it ends.
  const driverProcess = spawn(webDriverPath, [`--port=${port}`, "--host=127.0.0.1"], {
    env,
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
  });
  const killGroup = () => {
    try {
      process.kill(-driverProcess.pid, "SIGKILL");
    } catch {
      // Already gone.
    }
  };
  process.on("exit", killGroup);
  let driverLog = "";
  driverProcess.stdout.on("data", (c) => {
    driverLog += c;
  });
  driverProcess.stderr.on("data", (c) => {
    driverLog += c;
  });
  const server = `http://127.0.0.1:${port}`;
  // The driver listens shortly after it starts.
  for (let i = 0; ; i += 1) {
    try {
      const status = await fetch(`${server}/status`);
      if (status.ok) break;
    } catch {
      if (i > 300) throw new Error(`WebKitWebDriver did not listen:\n${driverLog}`);
    }
    await sleep(100);
  }
  const capabilities = new selenium.Capabilities();
  capabilities.set("webkitgtk:browserOptions", {
    binary: consolePath,
    args: ["--automation", "--data-dir", join(work, "data"), "--public-api-url", publicApiUrl, "--record", record],
  });
  capabilities.set("pageLoadStrategy", "normal");
  const driver = await selenium.WebDriver.createSession(new Executor(new HttpClient(server)), capabilities);
  await driver.manage().setTimeouts({ script: 30000, pageLoad: 60000 });
  const page = new WebDriverPage(driver);
  // The console loads its page as it starts: let it render before a journey replaces it, or
  // the module loads it has under way fail as the page goes.
  await page.waitForFunction(() => document.readyState === "complete" && document.getElementById("root")?.childElementCount > 0);

  const recorded = () => {
    try {
      return JSON.parse(readFileSync(record, "utf8"));
    } catch {
      return { tracked: [], crash_reports: [], window_show: [], refused: [], rpc_calls: [], offsite: [] };
    }
  };
  const close = async () => {
    await Promise.race([driver.quit().catch(() => {}), sleep(10000)]);
    await stopChild(driverProcess);
    killGroup();
    await xvfb.stop();
    rmSync(work, { recursive: true, force: true });
  };
  return { driver, page, recorded, close, log: () => driverLog, display: xvfb.display };
}

/**
 * The console started as its users start it, with no driver: on an Xvfb of its own, watched
 * picture by picture (frames.py, pictures in `dir`) from before it starts until its window has
 * been shown for `settle` ms. Resolves to what the page showed as the window mapped (from the
 * console's record) and the pictures.
 */
export async function watchConsoleStart(consolePath, publicApiUrl, dir, { settle = 1500 } = {}) {
  const work = mkdtempSync(join(tmpdir(), "quorvel-start-"));
  const record = join(work, "record.json");
  const xvfb = await startXvfb(1600, 1000);
  const watcher = await watchDisplay(xvfb.display, dir);
  const env = { ...process.env, DISPLAY: xvfb.display, HOME: join(work, "home"), XDG_RUNTIME_DIR: join(work, "run"), NO_AT_BRIDGE: "1" };
  for (const d of [env.HOME, env.XDG_RUNTIME_DIR]) mkdirSync(d, { mode: 0o700 });
  const child = spawn(consolePath, ["--data-dir", join(work, "data"), "--public-api-url", publicApiUrl, "--record", record], {
    env,
    stdio: ["ignore", "ignore", "pipe"],
  });
  process.on("exit", () => child.kill("SIGKILL"));
  let log = "";
  child.stderr.on("data", (c) => {
    log += c;
  });
  const mappedStates = () => {
    try {
      return JSON.parse(readFileSync(record, "utf8")).window_mapped ?? [];
    } catch {
      return [];
    }
  };
  try {
    const deadline = Date.now() + 60000;
    while (mappedStates().length === 0) {
      if (child.exitCode !== null) throw new Error(`the console ended (${child.exitCode}):\n${log}`);
      if (Date.now() > deadline) throw new Error(`the console's window did not map within 60 s:\n${log}`);
      await sleep(50);
    }
    await sleep(settle);
    const frames = await watcher.finish();
    return { mapped: mappedStates(), frames };
  } finally {
    await watcher.finish().catch(() => {});
    await stopChild(child);
    await xvfb.stop();
    rmSync(work, { recursive: true, force: true });
  }
}
