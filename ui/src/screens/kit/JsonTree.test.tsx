import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { readJson } from "@/lib/exactJson";
import { JsonTree } from "./JsonTree";
import { JsonBlock } from "./DetailsDialog";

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

  it("shows numbers with the digits the service wrote, and copies them so", async () => {
    const user = userEvent.setup();
    const value = readJson('{"big":9007199254740993,"dec":0.1000000000000000055511151231257827,"list":[1.10,-9223372036854775809]}');
    render(<JsonTree value={value} />);
    expect(screen.getByText("9007199254740993")).toHaveClass("text-blue-700");
    expect(screen.getByText("0.1000000000000000055511151231257827")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Expand" }));
    expect(screen.getByText("1.10")).toBeInTheDocument();
    expect(screen.getByText("-9223372036854775809")).toBeInTheDocument();
    const copies = screen.getAllByRole("button", { name: "Copy value" });
    await user.click(copies[0]);
    await expect(navigator.clipboard.readText()).resolves.toBe(
      '{\n  "big": 9007199254740993,\n  "dec": 0.1000000000000000055511151231257827,\n  "list": [\n    1.10,\n    -9223372036854775809\n  ]\n}',
    );
  });

  it("writes metadata out in a block with the digits the service wrote", () => {
    const { container } = render(<JsonBlock value={readJson('{"big":9007199254740993,"n":1e400}')} />);
    expect(container.textContent).toBe('{\n  "big": 9007199254740993,\n  "n": 1e400\n}');
  });
});
