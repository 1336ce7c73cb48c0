import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { ActiveFilterBadge, activeFilterText, countActiveFilters, fromSelectValue, toSelectValue } from "./filters";

describe("filters", () => {
  it("maps no filter to the 'all' entry and back", () => {
    expect([null, undefined, "", "p1"].map(toSelectValue)).toEqual(["all", "all", "all", "p1"]);
    expect(["all", "p1"].map(fromSelectValue)).toEqual([null, "p1"]);
  });

  it.each([
    [[null, "p1", undefined, ""], "1 filter"],
    [["p1", "active", "u1"], "3 filters"],
  ])("counts the set values of %j as %s", (values, text) => {
    expect(activeFilterText(countActiveFilters(values))).toBe(text);
  });

  it("shows the badge only while a filter is active, and clears on its button", async () => {
    const onClear = vi.fn();
    const { rerender } = render(<ActiveFilterBadge count={0} onClear={onClear} />);
    expect(screen.queryByText(/filter/)).toBeNull();
    rerender(<ActiveFilterBadge count={2} onClear={onClear} />);
    expect(screen.getByText("2 filters")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Clear filters" }));
    expect(onClear).toHaveBeenCalledOnce();
  });
});
