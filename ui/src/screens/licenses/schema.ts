import { z } from "zod";
import type { LicenseResponse } from "@/bindings";
import { parseIsoDate } from "@/lib/dates";
import { fromLocalInputValue, toLocalInputValue } from "@/screens/kit/ExpiryField";

export { fromLocalInputValue, toLocalInputValue };

/** A limit: whatever the field holds read as a number; null means none, text that is no number is refused. */
const limit = (subject: string) =>
  z.coerce
    .number<unknown>({ error: `${subject} must be a number` })
    .gt(0, `${subject} must be positive`)
    .nullable();

export const EXPIRY_UNFINISHED = "Enter both a date and a time, or clear the field for no expiry";

function readsAsJson(text: string): boolean {
  try {
    JSON.parse(text);
    return true;
  } catch {
    return false;
  }
}

export const licenseFormSchema = z.object({
  name: z.string().optional(),
  policy: z.string().min(1, "Policy is required"),
  owner: z.string().optional(),
  expiry: z.date({ error: EXPIRY_UNFINISHED }).optional(),
  max_machines: limit("Max machines"),
  max_cores: limit("Max cores"),
  max_uses: limit("Max uses"),
  max_processes: limit("Max processes"),
  max_users: limit("Max users"),
  protected: z.boolean(),
  permissions: z.array(z.string()).optional(),
  metadata: z
    .string()
    .optional()
    .refine((text) => !text || text.trim() === "" || readsAsJson(text), "Must be valid JSON"),
});

export type LicenseFormInput = z.input<typeof licenseFormSchema>;
export type LicenseFormValues = z.output<typeof licenseFormSchema>;

/** The form's starting values: empty for a new licence, the stored ones for an edit. */
export function licenseFormDefaults(license?: LicenseResponse | null): LicenseFormValues {
  return {
    name: license?.name ?? "",
    policy: license?.policy ?? "",
    owner: license?.owner_id ?? "",
    expiry: parseIsoDate(license?.expiry),
    // 0 is no limit the form can show, so it starts empty.
    max_machines: license?.max_machines || null,
    max_cores: license?.max_cores || null,
    max_uses: license?.max_uses || null,
    max_processes: license?.max_processes || null,
    max_users: license?.max_users || null,
    protected: license?.protected ?? false,
    permissions: license?.permissions ?? [],
    metadata: license?.metadata ? JSON.stringify(license.metadata, null, 2) : "",
  };
}

/** "read, ,write," gives read and write: pieces trimmed, empty ones dropped. */
export function parsePermissions(text: string): string[] {
  return text
    .split(",")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

export function permissionsText(permissions: readonly string[] | undefined): string {
  return (permissions ?? []).join(", ");
}
