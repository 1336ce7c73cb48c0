// How a licence reads on the screen: badges, masked key, usage, expiry, names.
// Shared by the table and the details dialog.
import type { LicenseResponse } from "@/bindings";
import { formatExpiry, isPastDate } from "@/lib/dates";
import type { BadgeVariant } from "@/screens/kit/display";

export type { BadgeVariant };

export interface StatusBadge {
  label: string;
  variant: BadgeVariant;
}

type LicenseLike = Partial<Pick<LicenseResponse, "status" | "suspended" | "protected" | "key" | "expiry">>;

const lower = (status: string | null | undefined) => (status ?? "").toLowerCase();

export function licenseStatusVariant(status: string | null | undefined): BadgeVariant {
  switch (lower(status)) {
    case "active":
      return "default";
    case "suspended":
      return "secondary";
    case "expired":
    case "revoked":
      return "destructive";
    default:
      return "outline";
  }
}

/** A suspended licence shows "Suspended" in place of its status text. */
export function licenseStatusBadges(license: LicenseLike): StatusBadge[] {
  const badges: StatusBadge[] = [];
  if (license.suspended === true) badges.push({ label: "Suspended", variant: "secondary" });
  else if (license.status) badges.push({ label: license.status, variant: licenseStatusVariant(license.status) });
  if (license.protected === true) badges.push({ label: "Protected", variant: "default" });
  return badges;
}

/** Each word with a capital first letter; the rest as given. */
export function capitalizeWords(text: string): string {
  return text.replace(/(^|\s)(\S)/g, (_, space: string, first: string) => space + first.toUpperCase());
}

/** The table reads statuses calmly: ACTIVE shows as Active. */
export function tableBadgeLabel(label: string): string {
  return capitalizeWords(label.toLowerCase());
}

export const HIDDEN_KEY_TEXT = "Key hidden";

export function maskLicenseKey(license: LicenseLike): string {
  const key = license.key;
  if (!key) return HIDDEN_KEY_TEXT;
  if (key.length <= 16) return key;
  return `${key.slice(0, 10)}...${key.slice(-6)}`;
}

export function isLicenseExpired(license: LicenseLike): boolean {
  return isPastDate(license.expiry);
}

export function formatUsage(used: number | null | undefined, max: number | null | undefined): string {
  if (!used && !max) return "Unlimited";
  if (max) return `${used ?? 0} / ${max}`;
  return `${used ?? 0} / Unlimited`;
}

export function licenseExpiryText(license: LicenseLike): string {
  return formatExpiry(license.expiry);
}

/** The "Machines" column: 0 is a real limit here. */
export function machinesText(maxMachines: number | null | undefined): string {
  return maxMachines === null || maxMachines === undefined ? "Unlimited" : String(maxMachines);
}

/** The details dialog's limits: missing or 0 both read as no limit. */
export function limitText(value: number | null | undefined): string {
  return value ? String(value) : "Unlimited";
}

export const UNNAMED_LICENSE = "Unnamed License";

export function licenseDisplayName(license: Pick<LicenseResponse, "name">): string {
  return license.name || UNNAMED_LICENSE;
}

export const UNKNOWN_PRODUCT = "Unknown Product";
export const UNKNOWN_POLICY = "Unknown Policy";

// Which row actions a licence offers. A missing status is neither revoked nor active.
type PredicateInput = Pick<LicenseLike, "status" | "suspended" | "protected" | "expiry">;

const isRevoked = (license: PredicateInput) => lower(license.status) === "revoked";

export const canEditLicense = (license: PredicateInput) => !isRevoked(license);
export const canSuspendLicense = (license: PredicateInput) =>
  lower(license.status) === "active" && license.suspended !== true;
export const canReinstateLicense = (license: PredicateInput) => license.suspended === true && !isRevoked(license);
export const canRenewLicense = (license: PredicateInput) =>
  !isRevoked(license) && (isLicenseExpired(license) || lower(license.status) === "expired");
export const canRevokeLicense = (license: PredicateInput) => !isRevoked(license);
export const canDeleteLicense = (license: PredicateInput) => license.protected !== true;

/**
 * The text of a failed row action or revoke: a page failure's message; a
 * record's `message`, `error` or `details`, else the record as JSON; the
 * fallback for anything else. A native refusal so shows the service's detail.
 */
export function actionErrorText(failure: unknown, fallback: string): string {
  if (failure instanceof Error) return failure.message;
  if (failure && typeof failure === "object") {
    const record = failure as { message?: unknown; error?: unknown; details?: unknown };
    for (const value of [record.message, record.error, record.details]) if (value) return String(value);
    return `Error: ${JSON.stringify(failure)}`;
  }
  return fallback;
}
