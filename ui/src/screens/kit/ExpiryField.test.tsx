import { zodResolver } from "@hookform/resolvers/zod";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useForm } from "react-hook-form";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { z } from "zod";
import { Form } from "@/kit/form";
import { EXPIRY_PICKER, ExpiryField, expiryOf, keepStored, readTime, shownExpiry, skippedTimeSaved } from "./ExpiryField";

describe("expiry parts", () => {
  it.each([
    ["05:06", { hours: 5, minutes: 6 }],
    ["5:06", { hours: 5, minutes: 6 }],
    ["0506", { hours: 5, minutes: 6 }],
    [" 23:59 ", { hours: 23, minutes: 59 }],
    ["00:00", { hours: 0, minutes: 0 }],
    ["24:00", null],
    ["12:60", null],
    ["12:", null],
    ["1", null],
    ["", null],
    ["noon", null],
  ])("the time %j reads as %j", (text, time) => {
    expect(readTime(text)).toEqual(time);
  });

  const day = new Date(2031, 2, 4);
  it.each([
    ["nothing", { day: undefined, time: "" }, "none", "No expiry", undefined],
    ["a day and a time", { day, time: "5:06" }, "set", "Mar 4, 2031, 05:06", new Date(2031, 2, 4, 5, 6, 0, 0)],
    ["a day alone", { day, time: "" }, "unfinished", "Mar 4, 2031, time not set", "invalid"],
    ["a day and half a time", { day, time: "05:" }, "unfinished", "Mar 4, 2031, time not valid", "invalid"],
    ["a time alone", { day: undefined, time: "05:06" }, "unfinished", "day not set, 05:06", "invalid"],
  ] as const)("%s reads %s as %j", (_name, draft, state, text, expiry) => {
    const shown = shownExpiry(draft);
    expect(shown.state).toBe(state);
    expect(shown.parts.map((p) => p.text).join(", ")).toBe(text);
    const value = expiryOf(draft);
    if (expiry === "invalid") expect(Number.isNaN(value?.getTime())).toBe(true);
    else expect(value).toEqual(expiry);
  });
});

describe("a time the local clock skips", () => {
  const zone = process.env.TZ;
  beforeEach(() => {
    process.env.TZ = "Europe/Berlin";
  });
  afterEach(() => {
    process.env.TZ = zone;
  });

  it.each([
    ["02:30 on the day the clocks go forward, saved as 03:30", [2027, 2, 28], "02:30", "03:30", "Mar 28, 2027, 03:30 (02:30 does not exist on this day here)"],
    ["02:00, the first minute skipped", [2027, 2, 28], "02:00", "03:00", "Mar 28, 2027, 03:00 (02:00 does not exist on this day here)"],
    ["03:00, the first minute after", [2027, 2, 28], "03:00", null, "Mar 28, 2027, 03:00"],
    ["02:30 on the day the clocks go back, which exists", [2027, 9, 31], "02:30", null, "Oct 31, 2027, 02:30"],
    ["02:30 on another day", [2027, 2, 27], "02:30", null, "Mar 27, 2027, 02:30"],
  ] as const)("%s", (_name, [year, month, date], time, saved, text) => {
    // Made here, in the zone under test: local midnight of that day.
    const day = new Date(year, month, date);
    expect(skippedTimeSaved({ day, time })).toBe(saved);
    expect(shownExpiry({ day, time }).parts.map((p) => p.text).join(", ")).toBe(text);
    const expiry = expiryOf({ day, time })!;
    // What the button names is what is sent.
    expect(String(expiry.getHours()).padStart(2, "0") + ":" + String(expiry.getMinutes()).padStart(2, "0")).toBe(saved ?? time);
  });
});

describe("an expiry set back to the stored one", () => {
  const stored = new Date(2031, 4, 1, 9, 41, 27, 512);
  it.each([
    ["the stored minute gives the stored expiry, seconds included", new Date(2031, 4, 1, 9, 41), stored],
    ["another minute is that minute", new Date(2031, 4, 1, 9, 42), new Date(2031, 4, 1, 9, 42)],
    ["another day is that day", new Date(2031, 4, 2, 9, 41), new Date(2031, 4, 2, 9, 41)],
  ])("%s", (_name, chosen, handed) => {
    expect(keepStored(chosen, stored)).toEqual(handed);
  });

  it("none and an unfinished expiry stay as they are", () => {
    expect(keepStored(undefined, stored)).toBeUndefined();
    expect(Number.isNaN(keepStored(new Date(Number.NaN), stored)!.getTime())).toBe(true);
    expect(keepStored(new Date(2031, 4, 1, 9, 41), undefined)).toEqual(new Date(2031, 4, 1, 9, 41));
  });
});

const schema = z.object({ expiry: z.date({ error: "Finish the expiry" }).optional() });
type Values = z.infer<typeof schema>;

function Harness({ start, onSubmit }: { start?: Date; onSubmit: (values: Values) => void }) {
  const form = useForm<Values>({ resolver: zodResolver(schema), defaultValues: { expiry: start } });
  return (
    <Form {...form}>
      <form onSubmit={form.handleSubmit(onSubmit)}>
        <ExpiryField control={form.control} name="expiry" label="Expiry Date" description="When it expires." />
        <button type="submit">Save</button>
      </form>
    </Form>
  );
}

const field = () => screen.getByLabelText("Expiry Date");
const picker = () => screen.getByRole("dialog", { name: EXPIRY_PICKER });

describe("expiry field", () => {
  it("picks a day and types a time with the keyboard alone; Escape closes and the field shows both", async () => {
    const user = userEvent.setup();
    const onSubmit = vi.fn();
    render(<Harness start={new Date(2031, 2, 4, 5, 6, 0)} onSubmit={onSubmit} />);
    expect(field()).toHaveTextContent("Mar 4, 2031, 05:06");
    field().focus();
    await user.keyboard("{Enter}");
    // The keyboard starts on the chosen day.
    await waitFor(() => expect(within(picker()).getByRole("button", { name: /March 4th, 2031/ })).toHaveFocus());
    await user.keyboard("{ArrowRight}{ArrowDown}{Enter}");
    expect(field()).toHaveTextContent("Mar 12, 2031, 05:06");
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(field()).toHaveFocus();

    await user.keyboard(" ");
    const time = within(picker()).getByLabelText("Time");
    await user.click(time);
    await user.clear(time);
    expect(field()).toHaveTextContent("Mar 12, 2031, time not set");
    await user.type(time, "2330{Enter}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(field()).toHaveTextContent("Mar 12, 2031, 23:30");
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(onSubmit).toHaveBeenCalled());
    expect(onSubmit.mock.calls[0][0]).toEqual({ expiry: new Date(2031, 2, 12, 23, 30, 0, 0) });
  });

  it("a day without a time is refused with the form's message; Clear gives no expiry", async () => {
    const user = userEvent.setup();
    const onSubmit = vi.fn();
    render(<Harness onSubmit={onSubmit} />);
    expect(field()).toHaveTextContent(/^No expiry$/);
    expect(field()).toHaveAttribute("data-expiry", "none");
    await user.click(field());
    await user.selectOptions(within(picker()).getByLabelText("Choose the Year"), "2030");
    await user.selectOptions(within(picker()).getByLabelText("Choose the Month"), "0");
    await user.click(within(picker()).getByRole("button", { name: /January 2nd, 2030/ }));
    // The time is what is missing, so the keyboard goes on there.
    expect(within(picker()).getByLabelText("Time")).toHaveFocus();
    expect(field()).toHaveTextContent("Jan 2, 2030, time not set");
    expect(field()).toHaveAttribute("data-expiry", "unfinished");
    await user.keyboard("{Escape}");
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(await screen.findByText("Finish the expiry")).toBeInTheDocument();
    expect(field()).toHaveAttribute("aria-invalid", "true");
    expect(onSubmit).not.toHaveBeenCalled();

    await user.click(field());
    await user.click(within(picker()).getByRole("button", { name: "Clear" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(field()).toHaveTextContent(/^No expiry$/);
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(onSubmit).toHaveBeenCalled());
    expect(onSubmit.mock.calls[0][0]).toEqual({ expiry: undefined });
  });

  it("opened and closed without a change, a stored expiry keeps its seconds", async () => {
    const user = userEvent.setup();
    const onSubmit = vi.fn();
    const stored = new Date(Date.UTC(2031, 4, 1, 10, 20, 30, 456));
    render(<Harness start={stored} onSubmit={onSubmit} />);
    await user.click(field());
    await user.click(within(picker()).getByRole("button", { name: "Done" }));
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(onSubmit).toHaveBeenCalled());
    expect(onSubmit.mock.calls[0][0].expiry.toISOString()).toBe("2031-05-01T10:20:30.456Z");
  });

  it("a stored expiry's time changed away and back keeps its seconds", async () => {
    const user = userEvent.setup();
    const onSubmit = vi.fn();
    const stored = new Date(Date.UTC(2031, 4, 1, 10, 20, 30, 456));
    render(<Harness start={stored} onSubmit={onSubmit} />);
    await user.click(field());
    const time = within(picker()).getByLabelText("Time");
    // 10:20 UTC is 19:20 in the tests' zone.
    expect(time).toHaveValue("19:20");
    await user.clear(time);
    await user.type(time, "19:21");
    expect(field()).toHaveTextContent("May 1, 2031, 19:21");
    await user.clear(time);
    await user.type(time, "19:20{Enter}");
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(onSubmit).toHaveBeenCalled());
    expect(onSubmit.mock.calls[0][0].expiry.toISOString()).toBe("2031-05-01T10:20:30.456Z");
  });

  it("a stored expiry cleared reads No expiry and gives none, also after another choice", async () => {
    const user = userEvent.setup();
    const onSubmit = vi.fn();
    render(<Harness start={new Date(2031, 4, 1, 10, 20, 30)} onSubmit={onSubmit} />);
    const clear = async () => {
      await user.click(field());
      await user.click(within(picker()).getByRole("button", { name: "Clear" }));
      await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
      expect(field()).toHaveTextContent(/^No expiry$/);
    };
    await clear();
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(onSubmit).toHaveBeenCalledTimes(1));
    expect(onSubmit.mock.calls[0][0]).toEqual({ expiry: undefined });
    expect(field()).toHaveTextContent(/^No expiry$/);

    await user.click(field());
    await user.selectOptions(within(picker()).getByLabelText("Choose the Year"), "2031");
    await user.selectOptions(within(picker()).getByLabelText("Choose the Month"), "4");
    await user.click(within(picker()).getByRole("button", { name: /May 2nd, 2031/ }));
    await user.type(within(picker()).getByLabelText("Time"), "0800{Enter}");
    expect(field()).toHaveTextContent("May 2, 2031, 08:00");
    await clear();
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(onSubmit).toHaveBeenCalledTimes(2));
    expect(onSubmit.mock.calls[1][0]).toEqual({ expiry: undefined });
  });
});
