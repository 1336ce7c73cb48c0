import { format } from "date-fns";
import { z } from "zod";
import type { LicenseResponse } from "@/bindings";
import { parseIsoDate } from "@/lib/dates";

/** A limit: whatever the field holds read as a number; null means none. */
const limit = (message: string) => z.coerce.number<unknown>().gt(0, message).nullable();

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
  expiry: z.date().optional(),
  max_machines: limit("Max machines must be positive"),
  max_cores: limit("Max cores must be positive"),
  max_uses: limit("Max uses must be positive"),
  max_processes: limit("Max processes must be positive"),
  max_users: limit("Max users must be positive"),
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

const LOCAL_INPUT_PATTERN = "yyyy-MM-dd'T'HH:mm";

/** The expiry as a date-and-time field shows it: local time, to the minute. */
export function toLocalInputValue(date: Date | undefined): string {
  return date ? format(date, LOCAL_INPUT_PATTERN) : "";
}

/** The field's local date and time (seconds 0); an empty field is no expiry. */
export function fromLocalInputValue(text: string): Date | undefined {
  const match = /^(\d{4,})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/.exec(text);
  if (!match) return undefined;
  const [, year, month, day, hours, minutes] = match.map(Number);
  const date = new Date(year, month - 1, day, hours, minutes, 0, 0);
  return Number.isNaN(date.getTime()) ? undefined : date;
}
