// The one number field of every record form. The web view may leave its value empty while the
// user's text reads "30d" (WebKit lets letters into a number input and reports them only as
// `validity.badInput`): such text is kept as typed and handed to the form as NaN, which the
// form's schema refuses with its "must be a number" message, so nothing is sent and the text is
// never read as "no limit".
import { useRef, useState, type ChangeEvent, type ComponentProps, type FormEvent } from "react";
import type { Control, FieldPath, FieldValues } from "react-hook-form";
import { Input } from "@/kit/input";
import { FieldRow } from "./FieldRow";

/** What a number input holds for the form: null when empty, NaN when its text is no number. */
export function numberInputValue(input: Pick<HTMLInputElement, "value" | "validity">): number | null {
  if (input.validity?.badInput) return Number.NaN;
  const text = input.value.trim();
  return text === "" ? null : Number(text);
}

/** How a stored number starts in the field: nothing for none and for 0, which no limit keeps. */
function startText(value: unknown): string {
  return typeof value === "number" && value !== 0 && !Number.isNaN(value) ? String(value) : "";
}

function NumberInput({
  value,
  onChange,
  ...input
}: Omit<ComponentProps<"input">, "value" | "onChange" | "type"> & {
  value: number | null | undefined;
  onChange: (value: number | null) => void;
}) {
  const [text, setText] = useState(() => startText(value));
  // The value this field last handed on: any other value came from outside (a reset) and is shown.
  const handed = useRef<number | null | undefined>(value);
  if (!Object.is(handed.current, value)) {
    handed.current = value;
    const shown = startText(value);
    if (shown !== text) setText(shown);
  }
  const read = (target: HTMLInputElement) => {
    const next = numberInputValue(target);
    setText(target.value);
    if (Object.is(handed.current, next)) return;
    handed.current = next;
    onChange(next);
  };
  // Every input event is read, not only those that change the value: a letter typed into an empty
  // field leaves the value "" and only `badInput` tells.
  const change = (event: ChangeEvent<HTMLInputElement> | FormEvent<HTMLInputElement>) => read(event.currentTarget);
  return (
    <Input
      {...input}
      type="number"
      value={text}
      onChange={change}
      onInput={change}
      onBlur={(event) => {
        const target = event.currentTarget;
        if (target.value !== text || target.validity?.badInput) read(target);
        input.onBlur?.(event);
      }}
    />
  );
}

export interface NumberFieldProps<T extends FieldValues> {
  control: Control<T>;
  name: FieldPath<T>;
  label: string;
  placeholder: string;
  description?: string;
  disabled?: boolean;
}

/** A whole form field: label, the number input, an optional help line and the field's message. */
export function NumberField<T extends FieldValues>({
  control,
  name,
  label,
  placeholder,
  description,
  disabled,
}: NumberFieldProps<T>) {
  return (
    <FieldRow control={control} name={name} label={label} description={description}>
      {(field) => (
        <NumberInput
          name={field.name}
          ref={field.ref}
          onBlur={field.onBlur}
          placeholder={placeholder}
          disabled={disabled}
          value={field.value as number | null | undefined}
          onChange={field.onChange}
        />
      )}
    </FieldRow>
  );
}
