import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

// Dates in tests are formatted in a fixed zone east of UTC, so that a test
// notices when a date-only text is read as UTC instead of local midnight.
process.env.TZ = "Asia/Tokyo";

export default defineConfig({
  plugins: [react(), tailwindcss()],
  // Root-absolute asset paths work under the console's own URI scheme.
  base: "/",
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // One stylesheet for the whole page: the lazily loaded screens bring no styles of their own.
    cssCodeSplit: false,
    reportCompressedSize: true,
    // The screens past the welcome card come in chunks of their own (src/app/lazyScreens.ts);
    // the shell embeds every file of dist, so their number is free.
    chunkSizeWarningLimit: 1500,
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    env: { TZ: "Asia/Tokyo" },
    testTimeout: 30_000,
    // The page's engines read a number's source text and write raw JSON (exact numbers in
    // metadata); node 20 has both behind this flag.
    execArgv: ["--harmony-json-parse-with-source"],
    reporters: ["default", "./src/test/summaryReporter.ts"],
  },
});
