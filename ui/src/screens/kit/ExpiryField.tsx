// The expiry of a record: a button that reads "No expiry" or the chosen local date and time, and
// a panel with a month of days and a time field. The page draws every state itself: the web
// view's own date-and-time input draws an empty field as today at 12:30 and a half-typed one
// filled in, which reads as an expiry that is set.
//
// The form gets none for no expiry and the chosen date and time (seconds 0). A day without a
// valid time, or a time without a day, is an expiry begun but not finished: the button says
// which part is missing and the form gets an invalid date, which its schema refuses, so it is
// never sent as "no expiry". An expiry the user leaves alone, or sets back to the stored date and
// time, keeps its stored value, seconds included. A time the local clock skips (the hour the
// clocks go forward) is shown as the time that will be saved.
import { format } from "date-fns";
import { CalendarIcon } from "lucide-react";
import { useId, useRef, useState, type ComponentProps, type KeyboardEvent, type ReactNode } from "react";
import { useFormContext, type Control, type FieldPath, type FieldValues } from "react-hook-form";
import { Button } from "@/kit/button";
import { Calendar } from "@/kit/calendar";
import { cn } from "@/kit/cn";
import { Input } from "@/kit/input";
import { Label } from "@/kit/label";
import { Popover, PopoverContent, PopoverTrigger } from "@/kit/popover";
import { FieldRow } from "./FieldRow";

export const NO_EXPIRY = "No expiry";
/** The name of the panel that opens under the field. */
export const EXPIRY_PICKER = "Choose date and time";
export const DAY_MISSING = "day not set";
export const TIME_MISSING = "time not set";
export const TIME_UNREADABLE = "time not valid";

const TIME_PATTERN = "HH:mm";
const DAY_PATTERN = "MMM d, yyyy";
/** How far the caption's year list reaches from this year (and from the chosen day). */
const YEARS_BACK = 10;
const YEARS_AHEAD = 50;

/** An expiry begun but not finished: the form refuses it. */
export const UNFINISHED_EXPIRY = () => new Date(Number.NaN);

/** A typed time of day, 24-hour: "5:06", "05:06" or "0506"; null when it is none. */
export function readTime(text: string): { hours: number; minutes: number } | null {
  const match = /^([01]?\d|2[0-3]):?([0-5]\d)$/.exec(text.trim());
  return match ? { hours: Number(match[1]), minutes: Number(match[2]) } : null;
}

/** What the user has chosen so far: a day (local midnight) and the time text as typed. */
export interface ExpiryDraft {
  day: Date | undefined;
  time: string;
}

export function draftOf(value: Date | undefined): ExpiryDraft {
  if (!value || Number.isNaN(value.getTime())) return { day: undefined, time: "" };
  return { day: new Date(value.getFullYear(), value.getMonth(), value.getDate()), time: format(value, TIME_PATTERN) };
}

/** What the form gets for a draft: none when nothing is chosen, the date when both parts are, else unfinished. */
export function expiryOf({ day, time }: ExpiryDraft): Date | undefined {
  if (!day && time.trim() === "") return undefined;
  const read = readTime(time);
  if (!day || !read) return UNFINISHED_EXPIRY();
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), read.hours, read.minutes, 0, 0);
}

type Shown = { state: "none" | "set" | "unfinished"; parts: { text: string; missing?: boolean }[] };

const timeText = (date: Date) => format(date, TIME_PATTERN);

/**
 * The time a draft's expiry will be saved at, as text, when the local clock skips the time typed
 * on that day (the hour the clocks go forward: 02:30 on such a day is 03:30); null otherwise.
 */
export function skippedTimeSaved(draft: ExpiryDraft): string | null {
  const read = readTime(draft.time);
  const expiry = expiryOf(draft);
  if (!read || !expiry || Number.isNaN(expiry.getTime())) return null;
  return expiry.getHours() === read.hours && expiry.getMinutes() === read.minutes ? null : timeText(expiry);
}

/** What the button reads: every chosen part as chosen, and a missing part named as missing. */
export function shownExpiry({ day, time }: ExpiryDraft): Shown {
  const typed = time.trim();
  if (!day && typed === "") return { state: "none", parts: [{ text: NO_EXPIRY, missing: true }] };
  const read = readTime(typed);
  const dayPart = day ? { text: format(day, DAY_PATTERN) } : { text: DAY_MISSING, missing: true };
  const chosen = read ? timeText(new Date(2000, 0, 1, read.hours, read.minutes)) : null;
  const saved = skippedTimeSaved({ day, time });
  const timePart = chosen
    ? { text: saved ? `${saved} (${chosen} does not exist on this day here)` : chosen }
    : { text: typed === "" ? TIME_MISSING : TIME_UNREADABLE, missing: true };
  return { state: day && read ? "set" : "unfinished", parts: [dayPart, timePart] };
}

const sameMinute = (a: Date, b: Date) => format(a, "yyyy-MM-dd HH:mm") === format(b, "yyyy-MM-dd HH:mm");

/**
 * The value handed to the form: the stored expiry itself when the draft names its date and time
 * again (to the minute), so seconds the field cannot show are kept and nothing is sent.
 */
export function keepStored(expiry: Date | undefined, stored: Date | undefined): Date | undefined {
  if (!expiry || !stored || Number.isNaN(expiry.getTime()) || Number.isNaN(stored.getTime())) return expiry;
  return sameMinute(expiry, stored) ? stored : expiry;
}

/** The height the panel needs: six weeks of days under the month and year lists. */
const PANEL_HEIGHT = 340;

/**
 * Where the panel fits neither above nor below the field (the smallest window, with the field
 * in the middle of a scrolled form), the field is first scrolled to the top of its form, so the
 * panel opens below it whole rather than cut to the room left.
 */
function makeRoomBelow(field: HTMLElement) {
  const box = field.getBoundingClientRect();
  if (Math.max(box.top, window.innerHeight - box.bottom) < PANEL_HEIGHT) field.scrollIntoView({ block: "start" });
}

const sameInstant = (a: Date | undefined, b: Date | undefined) => Object.is(a?.getTime(), b?.getTime());

function yearsAround(day: Date | undefined) {
  const now = new Date().getFullYear();
  const from = Math.min(now, day?.getFullYear() ?? now) - YEARS_BACK;
  const to = Math.max(now, day?.getFullYear() ?? now) + YEARS_AHEAD;
  return { startMonth: new Date(from, 0, 1), endMonth: new Date(to, 11, 31) };
}

/** The button takes what the form control hands on (id, aria-describedby, aria-invalid). */
type ExpiryPickerProps = Omit<ComponentProps<"button">, "value" | "onChange" | "onBlur"> & {
  /** The form's value as it is now (none included: see `ExpiryField`). */
  current: () => Date | undefined;
  onChange: (value: Date | undefined) => void;
  onBlur: () => void;
};

function ExpiryPicker({ current, onChange, onBlur, className, ...button }: ExpiryPickerProps) {
  const value = current();
  const [open, setOpen] = useState(false);
  const [draft, setDraft] = useState<ExpiryDraft>(() => draftOf(value));
  // The value this field last handed on: any other value came from outside (a reset) and is shown.
  const handed = useRef<Date | undefined>(value);
  // The expiry the form started with (or was reset to): set back to it, it is handed on whole.
  const stored = useRef<Date | undefined>(value);
  if (!sameInstant(handed.current, value)) {
    handed.current = value;
    if (!(value && Number.isNaN(value.getTime()))) {
      stored.current = value;
      setDraft(draftOf(value));
    }
  }
  const content = useRef<HTMLDivElement>(null);
  const timeField = useRef<HTMLInputElement>(null);
  const timeId = useId();

  const change = (next: ExpiryDraft) => {
    setDraft(next);
    const expiry = keepStored(expiryOf(next), stored.current);
    if (sameInstant(handed.current, expiry)) return;
    handed.current = expiry;
    onChange(expiry);
  };
  const openChange = (next: boolean) => {
    setOpen(next);
    if (!next) onBlur();
  };

  const shown = shownExpiry(draft);
  const timeUnreadable = draft.time.trim() !== "" && !readTime(draft.time);
  return (
    <Popover open={open} onOpenChange={openChange}>
      <PopoverTrigger asChild>
        <Button
          {...button}
          type="button"
          variant="outline"
          data-expiry={shown.state}
          onClick={(event) => {
            if (!open) makeRoomBelow(event.currentTarget);
          }}
          className={cn(
            "border-input w-full justify-start bg-transparent px-3 font-normal shadow-xs hover:bg-transparent",
            className,
          )}
        >
          <CalendarIcon className="text-muted-foreground" />
          <span className="truncate">
            {shown.parts.map((part, i): ReactNode => (
              <span key={i} className={cn(part.missing && "text-muted-foreground")}>
                {i > 0 && ", "}
                {part.text}
              </span>
            ))}
          </span>
        </Button>
      </PopoverTrigger>
      <PopoverContent
        ref={content}
        aria-label={EXPIRY_PICKER}
        align="start"
        className="flex w-auto flex-row p-0"
        onOpenAutoFocus={(event) => {
          // The keyboard starts on the chosen day (or today), not on the month buttons.
          event.preventDefault();
          content.current?.querySelector<HTMLElement>('[data-slot="calendar-day"][tabindex="0"]')?.focus({ preventScroll: true });
        }}
      >
        <Calendar
          mode="single"
          required
          captionLayout="dropdown"
          selected={draft.day}
          defaultMonth={draft.day}
          {...yearsAround(draft.day)}
          onSelect={(day: Date) => {
            change({ ...draft, day });
            // The time is what is still missing: the keyboard goes on there.
            if (!readTime(draft.time)) timeField.current?.focus();
          }}
        />
        <div className="flex w-36 flex-col gap-2 border-l p-3">
          <Label htmlFor={timeId}>Time</Label>
          <Input
            ref={timeField}
            id={timeId}
            inputMode="numeric"
            autoComplete="off"
            maxLength={5}
            placeholder="HH:mm"
            aria-invalid={timeUnreadable}
            value={draft.time}
            onChange={(event) => change({ ...draft, time: event.target.value })}
            onBlur={() => {
              // A readable time is shown as it will be saved ("5:06" becomes "05:06", a time the
              // clock skips the time after the change).
              const read = readTime(draft.time);
              if (read) setDraft({ ...draft, time: skippedTimeSaved(draft) ?? timeText(new Date(2000, 0, 1, read.hours, read.minutes)) });
            }}
            onKeyDown={(event: KeyboardEvent<HTMLInputElement>) => {
              if (event.key !== "Enter") return;
              event.preventDefault();
              openChange(false);
            }}
          />
          <p className="text-muted-foreground text-xs">24-hour, local time</p>
          <div className="mt-auto flex flex-col gap-2">
            <Button
              type="button"
              variant="outline"
              size="sm"
              onClick={() => {
                change({ day: undefined, time: "" });
                openChange(false);
              }}
            >
              Clear
            </Button>
            <Button type="button" size="sm" onClick={() => openChange(false)}>
              Done
            </Button>
          </div>
        </div>
      </PopoverContent>
    </Popover>
  );
}

export interface ExpiryFieldProps<T extends FieldValues> {
  control: Control<T>;
  name: FieldPath<T>;
  label: string;
  description?: string;
}

export function ExpiryField<T extends FieldValues>({ control, name, label, description }: ExpiryFieldProps<T>) {
  // The field's own value shows a form's starting expiry again once the user empties it (none is
  // undefined, and an undefined value reads as the default): the form's values tell.
  const { getValues } = useFormContext<T>();
  return (
    <FieldRow control={control} name={name} label={label} description={description}>
      {(field) => (
        <ExpiryPicker
          name={field.name}
          ref={field.ref}
          current={() => getValues(name) as Date | undefined}
          onChange={field.onChange}
          onBlur={field.onBlur}
        />
      )}
    </FieldRow>
  );
}
