import { describe, expect, it } from "vitest";
import { toCreatePolicyRequest, toUpdatePolicyRequest } from "./requests";
import { createPolicyDefaults } from "./schema";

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

  it("updates with 31 members: no product, encryption or pool; an emptied limit as null", () => {
    const request = toUpdatePolicyRequest({ ...values, max_machines: null, duration: 86400, metadata: "  " }, values);
    expect(Object.keys(request)).toHaveLength(31);
    for (const fixed of ["product_id", "encrypted", "use_pool", "max_licenses"]) expect(request).not.toHaveProperty(fixed);
    expect(request).toMatchObject({ max_machines: null, duration: 86400, metadata: null });
  });

  it.each([
    ["untouched metadata is not sent", values.metadata, undefined, false],
    ["emptied metadata is cleared", "", null, true],
    ["changed metadata is sent", '{"tier": "silver"}', { tier: "silver" }, true],
  ])("%s", (_name, metadata, sent, present) => {
    const request = toUpdatePolicyRequest({ ...values, metadata }, values);
    expect("metadata" in request).toBe(present);
    expect(request.metadata).toEqual(sent);
  });

  it("sends nothing for a strategy left without a choice", () => {
    expect(toUpdatePolicyRequest({ ...values, expiration_strategy: "" }, values).expiration_strategy).toBeNull();
  });
});
