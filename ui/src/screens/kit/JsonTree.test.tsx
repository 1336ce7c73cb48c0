import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { JsonTree } from "./JsonTree";

describe("JSON tree", () => {
  it("opens the first level only and renders markup in values as text", async () => {
    const { container } = render(
      <JsonTree value={{ html: "<img src=x onerror=alert(1)>", nested: { deep: 42 }, list: [true, null] }} />,
    );
    expect(screen.getByText('"<img src=x onerror=alert(1)>"')).toBeInTheDocument();
    expect(container.querySelector("img")).toBeNull();
    expect(screen.queryByText("42")).toBeNull();
    const [nested] = screen.getAllByRole("button", { name: "Expand" });
    await userEvent.click(nested);
    expect(screen.getByText("42")).toBeInTheDocument();
  });

  it("shows a bare value as it is", () => {
    render(<JsonTree value={"plain text"} />);
    expect(screen.getByText('"plain text"')).toBeInTheDocument();
  });

  it("draws the first fifty children of a large node and more on request", async () => {
    const { container } = render(<JsonTree value={{ data: Array.from({ length: 20000 }, (_, i) => i) }} />);
    await userEvent.click(screen.getByRole("button", { name: "Expand" }));
    const items = () => container.querySelectorAll('[role="group"] [role="group"] > [role="treeitem"]').length;
    expect(items()).toBe(50);
    expect(screen.getByText("49")).toBeInTheDocument();
    expect(screen.queryByText("50")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Show more (50 of 20000 shown)" }));
    expect(items()).toBe(100);
    expect(screen.getByText("99")).toBeInTheDocument();
  });
});
