import { z } from "zod";
import type { LicenseResponse } from "@/bindings";
import { parseIsoDate } from "@/lib/dates";
import { metadataFormText } from "@/lib/metadata";
import { metadataField, wholeNumberField as limit } from "@/screens/kit/formRules";

export const EXPIRY_UNFINISHED = "Enter both a date and a time, or clear the field for no expiry";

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
  metadata: metadataField(),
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
    metadata: metadataFormText(license?.metadata),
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
