// How the policy table and details dialog show a policy's members.
import type { PolicyResponse } from "@/bindings";

const YEAR = 31_536_000;
const MONTH = 2_592_000;
const DAY = 86_400;
const HOUR = 3_600;
const MINUTE = 60;

function part(count: number, unit: string): string | null {
  if (count === 0) return null;
  return `${count} ${unit}${count === 1 ? "" : "s"}`;
}

/** A duration in seconds as its two largest units ("1 day 1 hour"); none or 0 is "Unlimited". */
export function formatPolicyDuration(seconds: number | null | undefined): string {
  if (!seconds) return "Unlimited";
  const years = Math.floor(seconds / YEAR);
  const months = Math.floor((seconds % YEAR) / MONTH);
  const days = Math.floor((seconds % MONTH) / DAY);
  const hours = Math.floor((seconds % DAY) / HOUR);
  const minutes = Math.floor((seconds % HOUR) / MINUTE);
  const secs = seconds % MINUTE;
  const pair: [number, string, number, string] =
    years > 0
      ? [years, "year", months, "month"]
      : months > 0
        ? [months, "month", days, "day"]
        : days > 0
          ? [days, "day", hours, "hour"]
          : hours > 0
            ? [hours, "hour", minutes, "minute"]
            : [minutes, "minute", secs, "second"];
  return [part(pair[0], pair[1]), part(pair[2], pair[3])].filter(Boolean).join(" ");
}

/** "REVOKE_ACCESS" and "RevokeAccess" -> "Revoke Access". */
export function toWords(value: string): string {
  return value
    .replace(/([a-z])([A-Z])/g, "$1 $2")
    .replace(/_/g, " ")
    .toLowerCase()
    .replace(/\b[a-z]/g, (c) => c.toUpperCase());
}

const expirationLabels = new Map<string, string>([
  ["EXPIRE_AT_END_OF_TERM", "End of Term"],
  ["EXPIRE_AT_ISSUED_TIME", "Issued Time"],
  ["DO_NOT_EXPIRE", "No Expiration"],
  ["RESTRICTACCESS", "Restrict Access"],
  ["RESTRICT_ACCESS", "Restrict Access"],
]);

const authenticationLabels = new Map<string, string>([
  ["TOKEN", "Token"],
  ["LICENSE_KEY", "License Key"],
  ["MIXED", "Mixed"],
]);

export function expirationStrategyLabel(value: string): string {
  return expirationLabels.get(value.toUpperCase()) ?? toWords(value);
}

export function authenticationStrategyLabel(value: string): string {
  return authenticationLabels.get(value.toUpperCase()) ?? toWords(value);
}

export interface PolicyAttributeBadge {
  label: string;
  variant: "default" | "secondary" | "destructive";
}

export function policyAttributeBadges(
  policy: Pick<PolicyResponse, "strict" | "protected" | "floating" | "encrypted">,
): PolicyAttributeBadge[] {
  const badges: PolicyAttributeBadge[] = [];
  if (policy.strict) badges.push({ label: "Strict", variant: "destructive" });
  if (policy.protected) badges.push({ label: "Protected", variant: "default" });
  if (policy.floating) badges.push({ label: "Floating", variant: "secondary" });
  if (policy.encrypted) badges.push({ label: "Encrypted", variant: "default" });
  return badges.length > 0 ? badges : [{ label: "Standard", variant: "secondary" }];
}

export function formatMachineLimit(limit: number | null | undefined): string {
  return limit ? String(limit) : "Unlimited";
}

/** A check-in interval with each word's first letter upper-cased ("day" -> "Day"). */
export function capitalizeWords(text: string): string {
  return text.replace(/\b[a-z]/g, (c) => c.toUpperCase());
}
