import { describe, expect, it } from "vitest";
import {
  authenticationStrategyLabel,
  capitalizeWords,
  expirationStrategyLabel,
  formatMachineLimit,
  formatPolicyDuration,
  policyAttributeBadges,
} from "./display";

const flags = { strict: false, protected: false, floating: false, encrypted: false };

describe("policy display rules", () => {
  it.each([
    [null, "Unlimited"],
    [0, "Unlimited"],
    [86400, "1 day"],
    [90061, "1 day 1 hour"],
    [2592000, "1 month"],
    [400 * 86400, "1 year 1 month"],
    [31536000, "1 year"],
    [3660, "1 hour 1 minute"],
    [7200, "2 hours"],
    [90, "1 minute 30 seconds"],
    [60, "1 minute"],
    [59, "59 seconds"],
    [45, "45 seconds"],
  ])("a duration of %s seconds shows as %j", (seconds, text) => {
    expect(formatPolicyDuration(seconds)).toBe(text);
  });

  it.each([
    ["RestrictAccess", "Restrict Access"],
    ["RESTRICT_ACCESS", "Restrict Access"],
    ["MaintainAccess", "Maintain Access"],
    ["REVOKE_ACCESS", "Revoke Access"],
    ["RevokeAccess", "Revoke Access"],
    ["expire_at_end_of_term", "End of Term"],
    ["DO_NOT_EXPIRE", "No Expiration"],
  ])("expiration %s is %j", (value, label) => {
    expect(expirationStrategyLabel(value)).toBe(label);
  });

  it.each([
    ["TOKEN", "Token"],
    ["license_key", "License Key"],
    ["Mixed", "Mixed"],
    ["LICENSE", "License"],
    ["License", "License"],
    ["None", "None"],
    ["NONE", "None"],
  ])("authentication %s is %j", (value, label) => {
    expect(authenticationStrategyLabel(value)).toBe(label);
  });

  it.each([
    [{}, ["Standard"]],
    [{ strict: true, encrypted: true }, ["Strict", "Encrypted"]],
    [{ strict: true, protected: true, floating: true, encrypted: true }, ["Strict", "Protected", "Floating", "Encrypted"]],
  ])("flags %j show the badges %j", (set, labels) => {
    expect(policyAttributeBadges({ ...flags, ...set }).map((b) => b.label)).toEqual(labels);
  });

  it("colours the badges by kind and names limits and products", () => {
    expect(policyAttributeBadges({ ...flags, strict: true, floating: true }).map((b) => b.variant)).toEqual([
      "destructive",
      "secondary",
    ]);
    expect([null, 0, 5].map(formatMachineLimit)).toEqual(["Unlimited", "Unlimited", "5"]);
    expect(capitalizeWords("day")).toBe("Day");
  });
});
