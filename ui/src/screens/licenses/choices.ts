// Every licence, for the machine form's select; two of one name are told apart by the masked key.
import type { LicenseResponse } from "@/bindings";
import { allRecordsQueryAtom } from "@/data/allRecords";
import { defaultLicenseFilters } from "./data";
import { maskLicenseKey } from "./display";

export const allLicensesQueryAtom = allRecordsQueryAtom({
  procedure: "license.list_licenses",
  pageInput: (page_number, page_size) => ({ ...defaultLicenseFilters, limit: null, page_size, page_number }),
});

/** A licence told apart from another of its name: by its masked key, by its id when the key is hidden. */
export function licenseDetail(license: Pick<LicenseResponse, "id" | "key">): string {
  return license.key ? maskLicenseKey(license) : license.id.slice(0, 8);
}
