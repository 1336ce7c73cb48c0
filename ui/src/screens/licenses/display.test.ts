import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LicenseResponse } from "@/bindings";
import {
  canDeleteLicense,
  canEditLicense,
  canReinstateLicense,
  canRenewLicense,
  canRevokeLicense,
  canSuspendLicense,
  formatUsage,
  isLicenseExpired,
  licenseExpiryText,
  licenseStatusBadges,
  licenseStatusVariant,
  limitText,
  machinesText,
  maskLicenseKey,
  tableBadgeLabel,
  capitalizeWords,
  actionErrorText,
} from "./display";

const NOW = new Date("2026-03-09T12:00:00Z");
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

type L = Partial<LicenseResponse>;

describe("status badges", () => {
  it.each([
    ["active", "default"],
    ["ACTIVE", "default"],
    ["Suspended", "secondary"],
    ["expired", "destructive"],
    ["REVOKED", "destructive"],
    ["inactive", "outline"],
    [null, "outline"],
    [undefined, "outline"],
  ] as const)("status %s draws as %s", (status, variant) => {
    expect(licenseStatusVariant(status)).toBe(variant);
  });

  it.each<[string, L, [string, string][]]>([
    ["status as received", { status: "ACTIVE" }, [["ACTIVE", "default"]]],
    ["suspended hides the status", { status: "ACTIVE", suspended: true }, [["Suspended", "secondary"]]],
    ["protected after the status", { status: "expired", protected: true }, [["expired", "destructive"], ["Protected", "default"]]],
    ["suspended and protected", { status: "active", suspended: true, protected: true }, [["Suspended", "secondary"], ["Protected", "default"]]],
    ["empty status gives nothing", { status: "" }, []],
    ["missing status, not protected", { protected: false, suspended: false }, []],
  ])("%s", (_, license, expected) => {
    expect(licenseStatusBadges(license).map((b) => [b.label, b.variant])).toEqual(expected);
  });

  it("the table lower-cases before capitalising; the details keep the received case", () => {
    expect(tableBadgeLabel("ACTIVE")).toBe("Active");
    expect(tableBadgeLabel("partly SUSPENDED")).toBe("Partly Suspended");
    expect(capitalizeWords("ACTIVE")).toBe("ACTIVE");
    expect(capitalizeWords("not started")).toBe("Not Started");
  });
});

describe("masked key", () => {
  it.each<[string | null | undefined, string]>([
    [null, "Key hidden"],
    ["", "Key hidden"],
    [undefined, "Key hidden"],
    ["ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"],
    ["ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJ...LMNOPQ"],
    ["key/ABCD-1234-EFGH-5678-IJKL-9012", "key/ABCD-1...L-9012"],
  ])("%s shows as %s", (key, shown) => {
    expect(maskLicenseKey({ key })).toBe(shown);
  });
});

describe("usage and limits", () => {
  it.each<[number | null | undefined, number | null | undefined, string]>([
    [3, 10, "3 / 10"],
    [null, 10, "0 / 10"],
    [5, null, "5 / Unlimited"],
    [null, null, "Unlimited"],
    [0, 0, "Unlimited"],
    [undefined, undefined, "Unlimited"],
  ])("uses %s of %s reads %s", (used, max, text) => {
    expect(formatUsage(used, max)).toBe(text);
  });

  it("the machines column shows 0 as a limit; the details read 0 as none", () => {
    expect(machinesText(0)).toBe("0");
    expect(machinesText(5)).toBe("5");
    expect(machinesText(null)).toBe("Unlimited");
    expect(limitText(0)).toBe("Unlimited");
    expect(limitText(null)).toBe("Unlimited");
    expect(limitText(3)).toBe("3");
  });
});

describe("expiry", () => {
  it.each<[string | null, string, boolean]>([
    [null, "Never", false],
    ["", "Never", false],
    ["2026-03-09T11:59:00Z", "Expired", true],
    ["2026-12-31T12:00:00Z", "Dec 31, 2026", false],
    ["soon", "Invalid date", false],
  ])("%s reads %s", (expiry, text, expired) => {
    expect(licenseExpiryText({ expiry })).toBe(text);
    expect(isLicenseExpired({ expiry })).toBe(expired);
  });
});

describe("row actions", () => {
  const past = "2026-01-01T00:00:00Z";
  const cases: [string, L, string[]][] = [
    ["active", { status: "active" }, ["edit", "suspend", "revoke", "delete"]],
    ["suspended reading ACTIVE", { status: "ACTIVE", suspended: true }, ["edit", "reinstate", "revoke", "delete"]],
    ["revoked", { status: "revoked" }, ["delete"]],
    ["revoked and protected", { status: "REVOKED", protected: true }, []],
    ["active and past its expiry", { status: "active", expiry: past }, ["edit", "suspend", "renew", "revoke", "delete"]],
    ["expired", { status: "EXPIRED" }, ["edit", "renew", "revoke", "delete"]],
    ["protected", { status: "active", protected: true }, ["edit", "suspend", "revoke"]],
    ["no status", {}, ["edit", "revoke", "delete"]],
  ];
  const predicates = {
    edit: canEditLicense,
    suspend: canSuspendLicense,
    reinstate: canReinstateLicense,
    renew: canRenewLicense,
    revoke: canRevokeLicense,
    delete: canDeleteLicense,
  };
  it.each(cases)("%s offers %j", (_, license, offered) => {
    const shown = Object.entries(predicates)
      .filter(([, holds]) => holds(license))
      .map(([name]) => name);
    expect(shown).toEqual(offered);
  });
});

describe("failure texts of the row actions", () => {
  class Refusal {
    constructor(readonly code: number, readonly message: string) {}
  }
  it.each<[string, unknown, string]>([
    ["a page failure's message", new Error("shell gone"), "shell gone"],
    ["a native refusal's message", new Refusal(400, "Failed to suspend license: is locked"), "Failed to suspend license: is locked"],
    ["a record's error", { error: "bad" }, "bad"],
    ["a record's details", { details: "more" }, "more"],
    ["a record with none of them", { code: 7 }, 'Error: {"code":7}'],
    ["a bare text", "nope", "Failed to suspend license"],
    ["nothing", undefined, "Failed to suspend license"],
  ])("%s", (_, failure, text) => {
    expect(actionErrorText(failure, "Failed to suspend license")).toBe(text);
  });
});
