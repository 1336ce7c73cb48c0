// Form values to the records the native licence procedures take.
import type { CreateLicenseRequestDto, UpdateLicenseRequestDto } from "@/bindings";
import type { LicenseFormValues } from "./schema";

type Metadata = CreateLicenseRequestDto["metadata"];

/** The service reads expiries as UTC instants: milliseconds and "Z". */
export function expiryText(expiry: Date | undefined): string | null {
  return expiry ? expiry.toISOString() : null;
}

/**
 * Metadata as the user wrote it. Any JSON value goes through as it reads: the
 * native side, not the form, refuses what is not an object.
 */
export function metadataValue(text: string | undefined): Metadata {
  if (!text || text.trim() === "") return null;
  return JSON.parse(text) as Metadata;
}

function permissionList(permissions: string[] | undefined): string[] | null {
  return permissions && permissions.length > 0 ? permissions : null;
}

function limits(values: LicenseFormValues) {
  return {
    max_machines: values.max_machines ?? null,
    max_cores: values.max_cores ?? null,
    max_uses: values.max_uses ?? null,
    max_processes: values.max_processes ?? null,
    max_users: values.max_users ?? null,
  };
}

/** All fifteen members, always; the service issues the key. */
export function buildCreateLicenseRequest(values: LicenseFormValues): CreateLicenseRequestDto {
  return {
    policy: values.policy,
    owner: values.owner ? values.owner : null,
    group: null,
    name: values.name ? values.name : null,
    key: null,
    expiry: expiryText(values.expiry),
    ...limits(values),
    protected: values.protected ? true : null,
    suspended: null,
    permissions: permissionList(values.permissions),
    metadata: metadataValue(values.metadata),
  };
}

/**
 * All eleven members. An emptied limit goes as null, which removes it; policy
 * and owner are fixed once the licence exists and are not sent.
 */
export function buildUpdateLicenseRequest(values: LicenseFormValues): UpdateLicenseRequestDto {
  return {
    name: values.name ? values.name : null,
    expiry: expiryText(values.expiry),
    ...limits(values),
    protected: values.protected,
    suspended: null,
    permissions: permissionList(values.permissions),
    metadata: metadataValue(values.metadata),
  };
}
