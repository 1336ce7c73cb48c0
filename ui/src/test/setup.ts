import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";
import { installFakeHost } from "@/shell/fakeHost";

// The page's own rpcClient registers its listener as its module loads, so a
// shell must exist before any test module is imported.
installFakeHost();

afterEach(() => cleanup());
