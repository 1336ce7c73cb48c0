import { describe, expect, it } from "vitest";
import { cn } from "./cn";

describe("cn", () => {
  it.each<[string, Parameters<typeof cn>, string]>([
    ["a shorthand drops earlier parts", ["px-2 py-1", "p-4"], "p-4"],
    ["a later part keeps an earlier shorthand", ["p-4", "px-2"], "p-4 px-2"],
    ["objects and nulls", ["bg-primary", { "bg-destructive": true }, null], "bg-destructive"],
    ["false object entries are skipped", ["bg-primary", { "bg-destructive": false }, undefined, ""], "bg-primary"],
    [
      "different breakpoints never conflict",
      ["max-w-[calc(100%-2rem)] sm:max-w-lg", "max-w-4xl"],
      "sm:max-w-lg max-w-4xl",
    ],
    ["nested lists are flattened", [["text-sm", ["font-medium"]], "text-lg"], "font-medium text-lg"],
    ["unknown classes pass through", ["toaster group", "w-fit", "w-full"], "toaster group w-full"],
    ["token colours with opacity conflict by property", ["bg-primary/90", "bg-destructive/90"], "bg-destructive/90"],
    ["state prefixes are separate conditions", ["hover:bg-accent", "bg-primary", "hover:bg-muted"], "bg-primary hover:bg-muted"],
  ])("%s", (_name, inputs, expected) => {
    expect(cn(...inputs)).toBe(expected);
  });
});
