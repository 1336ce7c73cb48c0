import { describe, expect, it } from "vitest";
import type { LicenseResponse } from "@/bindings";
import {
  licenseFormDefaults,
  licenseFormSchema,
  parsePermissions,
  permissionsText,
} from "./schema";

const valid = { ...licenseFormDefaults(), policy: "pol-1" };

function messages(values: Record<string, unknown>): Record<string, string> {
  const result = licenseFormSchema.safeParse({ ...valid, ...values });
  if (result.success) return {};
  return Object.fromEntries(result.error.issues.map((issue) => [issue.path.join("."), issue.message]));
}

describe("licence form schema", () => {
  it("an empty form asks for a policy and nothing else", () => {
    expect(messages({ policy: "" })).toEqual({ policy: "Policy is required" });
  });

  it.each([
    ["max_machines", "Max machines must be positive"],
    ["max_cores", "Max cores must be positive"],
    ["max_uses", "Max uses must be positive"],
    ["max_processes", "Max processes must be positive"],
    ["max_users", "Max users must be positive"],
  ])("%s refuses 0 and negatives with its own message", (member, message) => {
    expect(messages({ [member]: 0 })).toEqual({ [member]: message });
    expect(messages({ [member]: -3 })).toEqual({ [member]: message });
  });

  it.each([
    ["none", null, {}],
    ["a whole number", 7, {}],
    ["a fraction", 1.5, { max_machines: "Max machines must be a whole number" }],
    ["a number beyond 32 bits", 2_147_483_648, { max_machines: "Max machines must be at most 2147483647" }],
    ["text that is no number", Number.NaN, { max_machines: "Max machines must be a number" }],
  ])("a limit holding %s gives %j", (_name, max_machines, expected) => {
    expect(messages({ max_machines })).toEqual(expected);
  });

  it.each([
    ["", true],
    ["   ", true],
    ['{"a": 1}', true],
    ["[1, 2]", false],
    ["42", false],
    ["1.10", false],
    ["null", false],
    ["{a: 1}", false],
    ["{", false],
  ])("metadata %j is accepted: %s", (metadata, ok) => {
    expect(messages({ metadata })).toEqual(ok ? {} : { metadata: "Metadata must be a JSON object" });
  });
});

describe("form defaults", () => {
  const license: LicenseResponse = {
    id: "lic-1",
    key: "K",
    name: "Studio",
    expiry: "2026-05-01T10:20:30.456Z",
    status: "ACTIVE",
    uses: 0,
    max_machines: 0,
    max_cores: 4,
    max_uses: null,
    max_processes: null,
    max_users: 2,
    protected: true,
    suspended: false,
    permissions: ["read", "write"],
    policy: "pol-1",
    metadata: { tier: "gold" },
    account_id: null,
    product_id: "prod-1",
    group_id: null,
    owner_id: "user-1",
  };

  it("a new licence starts empty and unprotected", () => {
    expect(licenseFormDefaults()).toEqual({
      name: "",
      policy: "",
      owner: "",
      expiry: undefined,
      max_machines: null,
      max_cores: null,
      max_uses: null,
      max_processes: null,
      max_users: null,
      protected: false,
      permissions: [],
      metadata: "",
    });
  });

  it("an edit starts from the stored licence, 0 limits as empty, expiry to the millisecond", () => {
    const defaults = licenseFormDefaults(license);
    expect(defaults).toMatchObject({
      name: "Studio",
      policy: "pol-1",
      owner: "user-1",
      max_machines: null,
      max_cores: 4,
      max_users: 2,
      protected: true,
      permissions: ["read", "write"],
      metadata: '{\n  "tier": "gold"\n}',
    });
    expect(defaults.expiry?.toISOString()).toBe("2026-05-01T10:20:30.456Z");
  });
});

describe("permissions text", () => {
  it("splits at commas, trims, drops empty pieces", () => {
    expect(parsePermissions("read, ,write,")).toEqual(["read", "write"]);
    expect(parsePermissions("  ")).toEqual([]);
    expect(permissionsText(["activate", "read"])).toBe("activate, read");
    expect(permissionsText(undefined)).toBe("");
  });
});
