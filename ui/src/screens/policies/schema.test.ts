import { describe, expect, it } from "vitest";
import { policyRecord } from "@/test/records";
import {
  createPolicyDefaults,
  overageStrategyOptions,
  policyFormSchema,
  policyToFormValues,
  strategyOptionValue,
  transferStrategyOptions,
  expirationStrategyOptions,
} from "./schema";

const messages = (values: object) => {
  const result = policyFormSchema.safeParse({ ...createPolicyDefaults(), name: "Basic", ...values });
  if (result.success) return [];
  // The form shows the first failing rule of each field.
  const first = new Map<string, string>();
  for (const issue of result.error.issues) if (!first.has(issue.path.join("."))) first.set(issue.path.join("."), issue.message);
  return [...first.values()];
};


describe("policy form", () => {
  it.each([
    [{ name: "" }, ["Policy name is required"]],
    [{ name: "B" }, ["Policy name must be at least 2 characters"]],
    [{ name: "  " }, ["Policy name is required"]],
    [{ name: " B" }, []],
    [{ duration: 0 }, ["Duration must be positive"]],
    [{ max_cores: -2 }, ["Max cores must be positive"]],
    [{ max_machines: 1.5 }, ["Max machines must be a whole number"]],
    [{ heartbeat_duration: 2_147_483_648 }, ["Heartbeat duration must be at most 2147483647"]],
    [{ max_licenses: 2_147_483_647, check_in_interval_count: null }, []],
    [{ metadata: "{" }, ["Metadata must be a JSON object"]],
    [{ metadata: "1.10" }, ["Metadata must be a JSON object"]],
    [{ metadata: "   " }, []],
    [{ metadata: "[1]" }, ["Metadata must be a JSON object"]],
    [{ metadata: '{"tier": 1}' }, []],
  ])("%j gives %j", (values, expected) => {
    expect(messages(values)).toEqual(expected);
  });

  it.each([
    ["RestrictAccess", expirationStrategyOptions, "RESTRICT_ACCESS"],
    ["RESTRICT_ACCESS", expirationStrategyOptions, "RESTRICT_ACCESS"],
    ["Allow125xOverage", overageStrategyOptions, "ALLOW_1_25X_OVERAGE"],
    ["Allow15xOverage", overageStrategyOptions, "ALLOW_1_5X_OVERAGE"],
    ["Allow2xOverage", overageStrategyOptions, "ALLOW_2X_OVERAGE"],
    ["AlwaysAllowOverage", overageStrategyOptions, "ALWAYS_ALLOW_OVERAGE"],
    ["ResetExpiry", transferStrategyOptions, "RESET_EXPIRY"],
    ["SomethingNew", transferStrategyOptions, null],
    [null, transferStrategyOptions, null],
  ])("the record's %j pre-selects %j", (value, options, expected) => {
    expect(strategyOptionValue(value, options)).toBe(expected);
  });

  it("pre-fills the edit form with the constants, numbers and metadata of the record", () => {
    const values = policyToFormValues(
      policyRecord({
        duration: 3600,
        max_machines: 0,
        machine_uniqueness_strategy: "UniquePerMachine",
        metadata: { tier: "gold" },
        heartbeat_basis: "",
      }),
    );
    expect(values).toMatchObject({
      name: "Basic",
      product_id: "prod-1",
      duration: 3600,
      max_machines: null,
      expiration_strategy: "RESTRICT_ACCESS",
      authentication_strategy: "TOKEN",
      machine_uniqueness_strategy: "UNIQUE_PER_MACHINE",
      machine_leasing_strategy: "PER_MACHINE",
      overage_strategy: "NO_OVERAGE",
      transfer_strategy: "KEEP_POLICY",
      heartbeat_basis: null,
      metadata: '{\n  "tier": "gold"\n}',
    });
    expect(policyToFormValues(policyRecord({ metadata: {} })).metadata).toBe("");
    expect(policyToFormValues(policyRecord({ expiration_strategy: "Unheard" })).expiration_strategy).toBe("");
  });
});
