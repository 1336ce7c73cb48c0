import { describe, expect, it } from "vitest";
import { buildCreateLicenseRequest, buildUpdateLicenseRequest } from "./requests";
import { licenseFormDefaults, type LicenseFormValues } from "./schema";

const form = (changes: Partial<LicenseFormValues>): LicenseFormValues => ({
  ...licenseFormDefaults(),
  policy: "pol-1",
  ...changes,
});

describe("create request", () => {
  it("with only a policy chosen sends all fifteen members, in order, the rest null", () => {
    const request = buildCreateLicenseRequest(form({}));
    expect(Object.keys(request)).toEqual([
      "policy", "owner", "group", "name", "key", "expiry",
      "max_machines", "max_cores", "max_uses", "max_processes", "max_users",
      "protected", "suspended", "permissions", "metadata",
    ]);
    expect(request).toEqual({
      policy: "pol-1", owner: null, group: null, name: null, key: null, expiry: null,
      max_machines: null, max_cores: null, max_uses: null, max_processes: null, max_users: null,
      protected: null, suspended: null, permissions: null, metadata: null,
    });
  });

  it("a filled form sends what was entered, expiry as a UTC instant", () => {
    const request = buildCreateLicenseRequest(
      form({
        name: " Studio ",
        owner: "user-1",
        expiry: new Date("2026-12-31T23:30:00Z"),
        max_machines: 5,
        max_users: 2,
        protected: true,
        permissions: ["read", "write"],
        metadata: '{"tier": "gold"}',
      }),
    );
    expect(request).toEqual({
      policy: "pol-1", owner: "user-1", group: null, name: " Studio ", key: null,
      expiry: "2026-12-31T23:30:00.000Z",
      max_machines: 5, max_cores: null, max_uses: null, max_processes: null, max_users: 2,
      protected: true, suspended: null, permissions: ["read", "write"], metadata: { tier: "gold" },
    });
  });

  it("a local time chosen in the field goes as its UTC instant", () => {
    const chosen = new Date(2026, 6, 4, 23, 30);
    expect(buildCreateLicenseRequest(form({ expiry: chosen })).expiry).toBe(chosen!.toISOString());
    expect(buildCreateLicenseRequest(form({ expiry: chosen })).expiry).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:00\.000Z$/);
  });

  it.each([
    ["   ", null],
    ["{}", {}],
  ])("metadata %j is sent as %j", (metadata, sent) => {
    expect(buildCreateLicenseRequest(form({ metadata })).metadata).toEqual(sent);
  });

  it("metadata keeps its numbers as written", () => {
    const sent = buildCreateLicenseRequest(form({ metadata: '{"n": 1.10, "big": 123456789012345678901234567890}' })).metadata;
    expect(JSON.stringify(sent)).toBe('{"n":1.10,"big":123456789012345678901234567890}');
  });
});

describe("update request", () => {
  const storedLicense = {
    id: "l", key: null, name: "Studio", expiry: "2026-05-01T10:20:30.456+02:00", status: "active", uses: null,
    max_machines: 0, max_cores: 8, max_uses: null, max_processes: null, max_users: null,
    protected: false, suspended: null, permissions: ["read"], policy: "p",
    metadata: { big: 9007199254740993, tier: "gold" },
    account_id: null, product_id: null, group_id: null, owner_id: "user-1",
  };
  const stored = licenseFormDefaults(storedLicense);

  it("an untouched edit sends nothing: a stored 0, inherited limits and metadata stay as stored", () => {
    expect(buildUpdateLicenseRequest(stored, stored)).toEqual({});
  });

  it.each([
    ["an emptied name", { name: "" }, { name: null }],
    ["a name of only blanks, which clears it", { name: " \u00a0\t" }, { name: null }],
    ["a name with blanks around it, sent as typed", { name: " Studio 2 " }, { name: " Studio 2 " }],
    ["an emptied expiry", { expiry: undefined }, { expiry: null }],
    ["an emptied limit", { max_cores: null }, { max_cores: null }],
    ["a new limit", { max_machines: 3 }, { max_machines: 3 }],
    ["protection switched on", { protected: true }, { protected: true }],
    ["emptied permissions", { permissions: [] }, { permissions: null }],
    ["changed permissions", { permissions: ["read", "write"] }, { permissions: ["read", "write"] }],
    ["emptied metadata", { metadata: "  " }, { metadata: null }],
    ["changed metadata", { metadata: '{"tier": "silver"}' }, { metadata: { tier: "silver" } }],
    ["a new expiry", { expiry: new Date("2027-01-01T00:00:00Z") }, { expiry: "2027-01-01T00:00:00.000Z" }],
  ])("%s sends that member alone", (_name, changes, sent) => {
    expect(buildUpdateLicenseRequest({ ...stored, ...changes } as LicenseFormValues, stored)).toEqual(sent);
  });

  it("an expiry set back to the stored instant sends nothing, its seconds kept", () => {
    expect(buildUpdateLicenseRequest({ ...stored, expiry: new Date(stored.expiry!.getTime()) }, stored)).toEqual({});
    const minute = new Date(stored.expiry!.getTime());
    minute.setSeconds(0, 0);
    expect(buildUpdateLicenseRequest({ ...stored, expiry: minute }, stored)).toEqual({ expiry: minute.toISOString() });
  });

  it("policy, owner and suspension are never sent", () => {
    const request = buildUpdateLicenseRequest({ ...stored, policy: "other", owner: "user-2" }, stored);
    expect(request).toEqual({});
  });
});
