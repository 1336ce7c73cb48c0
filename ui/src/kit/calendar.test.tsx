import { act, render } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { Calendar } from "./calendar";

describe("calendar", () => {
  it("keeps its days and the keyboard's place when the form around it draws again", () => {
    let redraw = () => {};
    function Around() {
      const [count, setCount] = useState(0);
      redraw = () => setCount((n) => n + 1);
      return (
        <div data-count={count}>
          <Calendar mode="single" captionLayout="dropdown" />
        </div>
      );
    }
    render(<Around />);
    const day = () => document.querySelector<HTMLElement>("td[data-today] button")!;
    const before = day();
    before.focus();
    const root = document.querySelector("[data-slot=calendar]");
    act(() => redraw());
    expect(day()).toBe(before);
    expect(document.activeElement).toBe(before);
    expect(document.querySelector("[data-slot=calendar]")).toBe(root);
  });
});
