// The licences a machine can be added under: the licence screen's plain list
// (its first page, under that screen's filters).
import type { LicenseResponse } from "@/bindings";
import { useLicenses } from "@/screens/licenses/data";
import { shortId } from "./display";

export interface LicenseChoice {
  value: string;
  label: string;
}

export function licenseChoiceLabel(license: Pick<LicenseResponse, "id" | "name">): string {
  return license.name ? license.name : `License ${shortId(license.id)}`;
}

export function licenseChoices(licenses: readonly Pick<LicenseResponse, "id" | "name">[]): LicenseChoice[] {
  return licenses.map((license) => ({ value: license.id, label: licenseChoiceLabel(license) }));
}

export function useLicenseChoices(): LicenseChoice[] {
  return licenseChoices(useLicenses().licenses);
}
