// Licences told apart in the machine form's select: two of one name by the masked key.
import type { LicenseResponse } from "@/bindings";
import { maskLicenseKey } from "./display";

/** A licence told apart from another of its name: by its masked key, by its id when the key is hidden. */
export function licenseDetail(license: Pick<LicenseResponse, "id" | "key">): string {
  return license.key ? maskLicenseKey(license) : license.id.slice(0, 8);
}
