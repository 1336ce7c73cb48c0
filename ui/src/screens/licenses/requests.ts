// Form values to the records the native licence procedures take.
import type { CreateLicenseRequestDto, UpdateLicenseRequestDto } from "@/bindings";
import { readJson } from "@/lib/exactJson";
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
  return readJson(text) as Metadata;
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

const sameDate = (a: Date | undefined, b: Date | undefined) => (a?.getTime() ?? null) === (b?.getTime() ?? null);
const sameList = (a: readonly string[] | undefined, b: readonly string[] | undefined) =>
  (a ?? []).length === (b ?? []).length && (a ?? []).every((item, i) => item === (b ?? [])[i]);

/**
 * Only the members the user changed, so an untouched edit changes nothing: a stored limit of 0
 * or one the licence takes from its policy, and metadata the page cannot hold exactly (integers
 * beyond 2^53), are never written back. An emptied member goes as null, which clears it; policy
 * and owner are fixed once the licence exists and are not sent.
 */
export function buildUpdateLicenseRequest(values: LicenseFormValues, initial: LicenseFormValues): UpdateLicenseRequestDto {
  const request: UpdateLicenseRequestDto = {};
  if ((values.name ?? "") !== (initial.name ?? "")) request.name = values.name ? values.name : null;
  if (!sameDate(values.expiry, initial.expiry)) request.expiry = expiryText(values.expiry);
  const changedLimits = limits(values);
  const startLimits = limits(initial);
  for (const key of Object.keys(changedLimits) as (keyof typeof changedLimits)[]) {
    if (changedLimits[key] !== startLimits[key]) request[key] = changedLimits[key];
  }
  if (values.protected !== initial.protected) request.protected = values.protected;
  if (!sameList(values.permissions, initial.permissions)) request.permissions = permissionList(values.permissions);
  // The text as typed is compared: reading it would already have rounded what it cannot hold.
  if ((values.metadata ?? "").trim() !== (initial.metadata ?? "").trim()) request.metadata = metadataValue(values.metadata);
  return request;
}
