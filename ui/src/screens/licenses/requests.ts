// Form values to the records the native licence procedures take.
import type { CreateLicenseRequestDto, UpdateLicenseRequestDto } from "@/bindings";
import { metadataFromText } from "@/lib/metadata";
import { typedText, updateRequest } from "@/screens/kit/changes";
import type { LicenseFormValues } from "./schema";

/** The service reads expiries as UTC instants: milliseconds and "Z". */
export function expiryText(expiry: Date | undefined): string | null {
  return expiry ? expiry.toISOString() : null;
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
    name: typedText(values.name),
    key: null,
    expiry: expiryText(values.expiry),
    ...limits(values),
    protected: values.protected ? true : null,
    suspended: null,
    permissions: permissionList(values.permissions),
    metadata: metadataFromText(values.metadata),
  };
}

/** The members an edit can change, as the request carries them. */
function editedMembers(values: LicenseFormValues) {
  return {
    name: typedText(values.name),
    expiry: expiryText(values.expiry),
    ...limits(values),
    protected: values.protected,
    permissions: permissionList(values.permissions),
  };
}

/**
 * Only the members the user changed, so an untouched edit changes nothing: a stored limit of 0
 * or one the licence takes from its policy, and metadata the page cannot hold exactly, are never
 * written back. An emptied member goes as null, which clears it; policy and owner are fixed once
 * the licence exists and are not sent.
 */
export function buildUpdateLicenseRequest(values: LicenseFormValues, initial: LicenseFormValues): UpdateLicenseRequestDto {
  return updateRequest(editedMembers(values), editedMembers(initial), {
    unclearable: ["protected"],
    metadata: { next: values.metadata, start: initial.metadata },
  });
}
