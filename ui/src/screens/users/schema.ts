import { z } from "zod";
import type { UserResponse } from "@/bindings";
import { metadataFormText } from "@/lib/metadata";
import { metadataField } from "@/screens/kit/formRules";

/**
 * An e-mail address: a local part of letters, digits and _ ' + - . ending in
 * anything but a point, "@", then labels ending in one of two letters or more.
 * No leading point and no two points in a row anywhere.
 */
export const EMAIL_PATTERN = /^(?!\.)(?!.*\.\.)[A-Za-z0-9_'+\-.]*[A-Za-z0-9_+-]@(?:[A-Za-z0-9][A-Za-z0-9-]*\.)+[A-Za-z]{2,}$/;

export const userFormSchema = z.object({
  email: z.string().regex(EMAIL_PATTERN, { message: "Must be a valid email address" }),
  first_name: z.string().optional(),
  last_name: z.string().optional(),
  role: z.string().optional(),
  permissions: z.array(z.string()).optional(),
  metadata: metadataField(),
});

export type UserFormValues = z.infer<typeof userFormSchema>;

export const userRoleOptions = [
  { value: "user", label: "User" },
  { value: "admin", label: "Admin" },
  { value: "developer", label: "Developer" },
  { value: "read-only", label: "Read Only" },
  { value: "support-agent", label: "Support Agent" },
  { value: "sales-agent", label: "Sales Agent" },
] as const;

/** The permissions a comma-separated text names, trimmed, empty parts dropped. */
export function parsePermissionsText(text: string): string[] {
  return text
    .split(",")
    .map((part) => part.trim())
    .filter((part) => part !== "");
}

export function permissionsFieldText(permissions: string[] | null | undefined): string {
  return (permissions ?? []).join(", ");
}

/** The form's starting values, taken at each opening. */
export function userFormDefaults(user?: UserResponse | null): UserFormValues {
  return {
    email: user?.email ?? "",
    first_name: user?.first_name ?? "",
    last_name: user?.last_name ?? "",
    role: user?.role ?? "",
    permissions: user?.permissions ?? [],
    metadata: metadataFormText(user?.metadata),
  };
}
