import { render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";

afterEach(() => {
  vi.resetModules();
});

describe("the page without a native shell", () => {
  it("renders the welcome route with the shell's absence as its error, without crashing", async () => {
    const saved = window.__QUORVEL__;
    delete window.__QUORVEL__;
    vi.resetModules();
    try {
      const { App } = await import("./App");
      render(
        <MemoryRouter>
          <App />
        </MemoryRouter>,
      );
      expect(await screen.findByText(/^Error loading accounts: The native shell is not available/)).toBeInTheDocument();
    } finally {
      window.__QUORVEL__ = saved;
    }
  });
});
