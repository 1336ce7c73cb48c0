// The expiry of a record: a local date-and-time input that reads as empty when it is empty.
// WebKit draws an empty date-and-time input as today at 12:30 in full contrast, which reads as
// "expires today"; while the field is empty and not being edited its own text is hidden and
// "No expiry" shows in its place. A date typed without its time (the input then holds no value
// but reports `validity.badInput`) becomes an invalid date, which the form's schema refuses:
// it is never sent as "no expiry".
import { format } from "date-fns";
import { useState, type FocusEvent, type FormEvent } from "react";
import type { Control, FieldPath, FieldValues } from "react-hook-form";
import { cn } from "@/kit/cn";
import { FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from "@/kit/form";
import { Input } from "@/kit/input";

export const NO_EXPIRY = "No expiry";

const LOCAL_INPUT_PATTERN = "yyyy-MM-dd'T'HH:mm";

/** The expiry as a date-and-time field shows it: local time, to the minute; nothing for none or an unfinished one. */
export function toLocalInputValue(date: Date | undefined): string {
  return date && !Number.isNaN(date.getTime()) ? format(date, LOCAL_INPUT_PATTERN) : "";
}

/** The field's local date and time (seconds 0); an empty or unreadable text gives none. */
export function fromLocalInputValue(text: string): Date | undefined {
  const match = /^(\d{4,})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/.exec(text);
  if (!match) return undefined;
  const [, year, month, day, hours, minutes] = match.map(Number);
  const date = new Date(year, month - 1, day, hours, minutes, 0, 0);
  return Number.isNaN(date.getTime()) ? undefined : date;
}

/** An expiry begun but not finished: the form refuses it. */
export const UNFINISHED_EXPIRY = () => new Date(Number.NaN);

/** What the input holds for the form: none when empty, an invalid date when unfinished or unreadable. */
export function expiryInputValue(input: Pick<HTMLInputElement, "value" | "validity">): Date | undefined {
  if (input.value === "") return input.validity?.badInput ? UNFINISHED_EXPIRY() : undefined;
  return fromLocalInputValue(input.value) ?? UNFINISHED_EXPIRY();
}

export interface ExpiryFieldProps<T extends FieldValues> {
  control: Control<T>;
  name: FieldPath<T>;
  label: string;
  description?: string;
}

export function ExpiryField<T extends FieldValues>({ control, name, label, description }: ExpiryFieldProps<T>) {
  const [editing, setEditing] = useState(false);
  return (
    <FormField
      control={control}
      name={name}
      render={({ field }) => {
        const value = field.value as Date | undefined;
        const unfinished = value instanceof Date && Number.isNaN(value.getTime());
        const empty = !value && !unfinished;
        const hidden = empty && !editing;
        const read = (event: FormEvent<HTMLInputElement> | FocusEvent<HTMLInputElement>) =>
          field.onChange(expiryInputValue(event.currentTarget));
        return (
          <FormItem>
            <FormLabel>{label}</FormLabel>
            <div className="relative" data-slot="expiry-field">
              <FormControl>
                <Input
                  type="datetime-local"
                  name={field.name}
                  ref={field.ref}
                  className={cn(hidden && "text-transparent [&::-webkit-datetime-edit]:text-transparent")}
                  value={toLocalInputValue(value)}
                  onChange={read}
                  onInput={read}
                  onFocus={() => setEditing(true)}
                  onBlur={(event) => {
                    setEditing(false);
                    // Typing or clearing one part of the date fires no change in every engine: read
                    // the input again, but only when it differs, so an untouched expiry keeps its
                    // seconds.
                    const input = event.currentTarget;
                    const startedOrCleared = input.value === "" && !!input.validity?.badInput !== unfinished;
                    if (input.value !== toLocalInputValue(value) || startedOrCleared) read(event);
                    field.onBlur();
                  }}
                />
              </FormControl>
              {hidden && (
                <span className="text-muted-foreground pointer-events-none absolute inset-y-0 left-3 flex items-center text-base md:text-sm">
                  {NO_EXPIRY}
                </span>
              )}
            </div>
            {description && <FormDescription>{description}</FormDescription>}
            <FormMessage />
          </FormItem>
        );
      }}
    />
  );
}
