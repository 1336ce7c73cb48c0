import { describe, expect, it } from "vitest";
import type { UpdatePolicyRequestDto } from "@/bindings";
import { policyRecord } from "@/test/records";
import { toCreatePolicyRequest, toUpdatePolicyRequest } from "./requests";
import { createPolicyDefaults, policyToFormValues, type PolicyFormValues } from "./schema";

const values = {
  ...createPolicyDefaults(),
  name: "Floating",
  product_id: "prod-1",
  require_heartbeat: true,
  heartbeat_duration: 300,
  use_pool: true,
  max_licenses: 100,
  encrypted: true,
  metadata: ' {"tier": "gold"} ',
};

describe("policy requests", () => {
  it("creates with every member, an untouched advanced section as null and false", () => {
    const request = toCreatePolicyRequest(values);
    expect(Object.keys(request)).toHaveLength(35);
    expect(request).toMatchObject({
      name: "Floating",
      product_id: "prod-1",
      require_heartbeat: true,
      heartbeat_duration: 300,
      use_pool: true,
      max_licenses: 100,
      encrypted: true,
      expiration_strategy: "RESTRICT_ACCESS",
      authentication_strategy: "TOKEN",
      max_processes: null,
      machine_uniqueness_strategy: null,
      require_check_in: false,
      metadata: { tier: "gold" },
    });
  });

  // A stored policy with limits of 0, inherited (null) ones and a strategy the form does not offer.
  const stored = policyRecord({
    max_machines: 0, max_uses: 0, max_processes: 0, duration: 0, max_cores: null,
    overage_strategy: "SOMETHING_NEW", metadata: { tier: "gold" },
  });
  const opened = policyToFormValues(stored);

  it.each<[string, Partial<PolicyFormValues>, UpdatePolicyRequestDto]>([
    ["an untouched form changes nothing: limits of 0 are not made unlimited", {}, {}],
    ["an emptied limit is removed; a typed one is set", { max_machines: null, max_cores: 4 }, { max_cores: 4 }],
    ["a changed name goes alone", { name: "Floating 2" }, { name: "Floating 2" }],
    ["emptied metadata is cleared", { metadata: "" }, { metadata: null }],
    ["changed metadata is sent", { metadata: '{"tier": "silver"}' }, { metadata: { tier: "silver" } }],
    ["a strategy left without a choice is no change", { expiration_strategy: "" }, {}],
  ])("an update: %s", (_name, typed, sent) => {
    expect(toUpdatePolicyRequest({ ...opened, ...typed }, opened)).toEqual(sent);
  });

  it("an emptied limit that showed a number is removed with null", () => {
    const withLimit = policyToFormValues(policyRecord({ max_machines: 5 }));
    expect(toUpdatePolicyRequest({ ...withLimit, max_machines: null }, withLimit)).toEqual({ max_machines: null });
  });

  it("never sends product, encryption or pool", () => {
    const request = toUpdatePolicyRequest({ ...values, encrypted: false, use_pool: false, max_licenses: 1, product_id: "p-2" }, values);
    expect(request).toEqual({});
  });
});
