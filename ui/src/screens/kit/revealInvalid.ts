// A refused submit shows the message of every invalid field: a field inside a closed section (or
// one shown only while a switch is on) would otherwise refuse the submit with nothing on screen.
import { useEffect, useState } from "react";
import type { FieldErrors, FieldPath, FieldValues, UseFormReturn } from "react-hook-form";
import { revealFocusedField } from "@/kit/form";

export interface FormSection<T extends FieldValues> {
  /** The fields the section holds. */
  fields: readonly FieldPath<T>[];
  /** Opens the section. */
  open: () => void;
}

/**
 * The refused-submit handler of a form with sections: it opens every section holding an invalid
 * field and then moves the focus to the first such field, which brings it into view.
 */
export function useRevealInvalid<T extends FieldValues>(form: UseFormReturn<T>, sections: readonly FormSection<T>[]) {
  const [focus, setFocus] = useState<{ name: FieldPath<T> } | null>(null);
  const { setFocus: focusField } = form;
  useEffect(() => {
    if (!focus) return;
    focusField(focus.name);
    revealFocusedField();
  }, [focus, focusField]);
  return (errors: FieldErrors<T>) => {
    let first: FieldPath<T> | undefined;
    for (const section of sections) {
      const invalid = section.fields.find((name) => Object.hasOwn(errors, name));
      if (invalid === undefined) continue;
      section.open();
      first ??= invalid;
    }
    if (first !== undefined) setFocus({ name: first });
  };
}
