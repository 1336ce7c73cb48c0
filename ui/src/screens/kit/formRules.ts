// Rules every record form shares: how an edit is validated, and the fields whose rule is the
// same on every form (metadata, whole-number limits).
import { zodResolver } from "@hookform/resolvers/zod";
import type { FieldValues, Resolver } from "react-hook-form";
import { z } from "zod";
import { isMetadataText, METADATA_NOT_OBJECT } from "@/lib/metadata";
import { sameValue } from "./changes";

/** Metadata: empty, or the text of a JSON object; one message for anything else. */
export const metadataField = () => z.string().optional().refine(isMetadataText, { message: METADATA_NOT_OBJECT });

/** The largest number the native records take for a limit (32 bits). */
export const INT32_MAX = 2_147_483_647;

/**
 * A positive whole number as the native side reads it (32 bits); null (an empty field) passes.
 * NaN, the number field's value for text that is no number, is refused as "must be a number",
 * and a fraction under the field rather than by the native reader.
 */
export function wholeNumberField(subject: string) {
  return z
    .number({ error: `${subject} must be a number` })
    .refine((n) => n > 0, `${subject} must be positive`)
    .refine((n) => n <= 0 || Number.isInteger(n), `${subject} must be a whole number`)
    .refine((n) => n <= 0 || !Number.isInteger(n) || n <= INT32_MAX, `${subject} must be at most ${INT32_MAX}`)
    .nullable();
}

/** A name that must be given: a text of only blanks is refused as none. */
export function requiredText(message: string) {
  return z.string().refine((text) => text.trim() !== "", message);
}

/**
 * The resolver of an edit form: each field is checked only once the user has changed it. A value
 * the form opened with is the service's own (an IPv6 address, an e-mail address or a name the
 * form would not write): refusing it would block every other change to the record, and it is
 * never sent back unchanged. A field changed and changed back is the stored value again.
 */
export function editResolver<I extends FieldValues, O = I>(
  schema: z.ZodObject,
  initial: I | null | undefined,
): Resolver<I, unknown, O> {
  const whole = zodResolver(schema) as unknown as Resolver<I, unknown, O>;
  if (!initial) return whole;
  return (values, context, options) => {
    const untouched = Object.keys(schema.shape).filter((key) => sameValue(values[key], initial[key]));
    if (untouched.length === 0) return whole(values, context, options);
    const relaxed = schema.extend(Object.fromEntries(untouched.map((key) => [key, z.any().optional()])));
    return (zodResolver(relaxed) as unknown as Resolver<I, unknown, O>)(values, context, options);
  };
}
