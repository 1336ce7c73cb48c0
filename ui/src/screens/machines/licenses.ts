// The licences a machine can be added under: every licence of the account.
import type { LicenseResponse } from "@/bindings";
import { useRecordChoices, type RecordOption } from "@/screens/kit";
import { licenseDetail } from "@/screens/licenses/choices";
import { shortId } from "./display";

export function licenseChoiceLabel(license: Pick<LicenseResponse, "id" | "name">): string {
  return license.name ? license.name : `License ${shortId(license.id)}`;
}

export function licenseChoice(license: LicenseResponse): RecordOption {
  return { value: license.id, label: licenseChoiceLabel(license), detail: licenseDetail(license) };
}

export function useLicenseChoices() {
  return useRecordChoices("license", licenseChoice);
}
