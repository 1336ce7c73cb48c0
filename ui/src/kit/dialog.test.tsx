import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { AlertDialog, AlertDialogContent, AlertDialogTitle } from "./alert-dialog";
import { Dialog, DialogContent, DialogTitle, panelClassName } from "./dialog";

const classesOf = (className?: string) => panelClassName(className).split(" ");

describe("dialog widths", () => {
  it.each([
    [undefined, ["max-w-[calc(100%-2rem)]", "sm:max-w-lg"], []],
    ["max-w-4xl", ["max-w-4xl"], ["sm:max-w-lg", "max-w-[calc(100%-2rem)]"]],
    ["max-w-[600px] max-h-[80vh]", ["max-w-[600px]"], ["sm:max-w-lg"]],
    ["sm:max-w-xl", ["max-w-[calc(100%-2rem)]", "sm:max-w-xl"], ["sm:max-w-lg"]],
  ])("a panel given %j carries %j and not %j", (className, present, absent) => {
    const classes = classesOf(className);
    for (const c of present) expect(classes).toContain(c);
    for (const c of absent) expect(classes).not.toContain(c);
  });

  it("applies the caller's plain width to both dialog kinds", () => {
    render(
      <>
        <Dialog open>
          <DialogContent className="max-w-4xl">
            <DialogTitle>wide</DialogTitle>
          </DialogContent>
        </Dialog>
        <AlertDialog open>
          <AlertDialogContent className="max-w-[480px]">
            <AlertDialogTitle>narrow</AlertDialogTitle>
          </AlertDialogContent>
        </AlertDialog>
      </>,
    );
    const wide = screen.getByText("wide").closest("[data-slot=dialog-content]")!;
    expect(wide.className).toContain("max-w-4xl");
    expect(wide.className).not.toContain("sm:max-w-lg");
    const narrow = screen.getByText("narrow").closest("[data-slot=alert-dialog-content]")!;
    expect(narrow.className).not.toContain("sm:max-w-lg");
  });
});
