import { describe, expect, it } from "vitest";
import type { z } from "zod";
import type { MachineResponse } from "@/bindings";
import {
  createMachineSchema,
  editMachineSchema,
  machineFormDefaults,
} from "./schema";
import { metadataFormText } from "@/lib/metadata";

const valid = { license_id: "lic-1", fingerprint: "fp-1", name: "", platform: "", hostname: "", ip: "", cores: null, metadata: "" };

/** The message of the first rule that fails for a member, or nothing. */
function messageFor(values: Record<string, unknown>, member: string, schema: z.ZodType = createMachineSchema) {
  const result = schema.safeParse({ ...valid, ...values });
  return result.success ? undefined : result.error.issues.find((i) => i.path[0] === member)?.message;
}

describe("machine form validation", () => {
  it("asks for a licence and a fingerprint on create only", () => {
    const result = createMachineSchema.safeParse({ ...valid, license_id: "", fingerprint: "" });
    expect(result.success).toBe(false);
    expect(result.error?.issues.map((i) => i.message)).toEqual(["License is required", "Fingerprint is required"]);
    expect(editMachineSchema.safeParse({ ...valid, license_id: "", fingerprint: "" }).success).toBe(true);
  });

  it.each([
    ["192.168.1.100", undefined],
    ["010.000.000.001", undefined],
    ["255.255.255.255", undefined],
    ["", undefined],
    ["   ", undefined],
    ["256.1.1.1", "Must be a valid IP address"],
    ["10.0.0", "Must be a valid IP address"],
    [" 10.0.0.1", "Must be a valid IP address"],
    ["1.2.3.4.5", "Must be a valid IP address"],
    ["0001.2.3.4", "Must be a valid IP address"],
    ["::1", undefined],
    ["2001:db8::1", undefined],
    ["2001:0db8:0000:0000:0000:ff00:0042:8329", undefined],
    ["::ffff:192.0.2.128", undefined],
    ["fe80::1%eth0", "Must be a valid IP address"],
    ["[2001:db8::1]", "Must be a valid IP address"],
    ["2001:db8:::1", "Must be a valid IP address"],
    ["2001:db8::g", "Must be a valid IP address"],
    ["1:2:3:4:5:6:7:8:9", "Must be a valid IP address"],
    ["example.com", "Must be a valid IP address"],
  ])("IP %j gives %s", (ip, message) => {
    expect(messageFor({ ip }, "ip")).toBe(message);
  });

  it.each([
    [null, undefined],
    [1, undefined],
    [64, undefined],
    [0, "Cores must be positive"],
    [-3, "Cores must be positive"],
    [2.5, "Cores must be a whole number"],
    [-2.5, "Cores must be positive"],
    [Number.NaN, "Cores must be a number"],
    [2_147_483_648, "Cores must be at most 2147483647"],
  ])("cores %s give %s", (cores, message) => {
    expect(messageFor({ cores }, "cores", editMachineSchema)).toBe(message);
  });

  it.each([
    ["", undefined],
    ["  \n ", undefined],
    ['{"environment": "production"}', undefined],
    ["{environment}", "Metadata must be a JSON object"],
    ["[1, 2]", "Metadata must be a JSON object"],
    ["42", "Metadata must be a JSON object"],
    ["null", "Metadata must be a JSON object"],
    ['"text"', "Metadata must be a JSON object"],
    ["1.10", "Metadata must be a JSON object"],
  ])("metadata %j gives %s", (metadata, message) => {
    expect(messageFor({ metadata }, "metadata")).toBe(message);
  });
});

describe("metadata field text", () => {
  it("shows nothing for no metadata or an empty object, else JSON indented by two", () => {
    expect(metadataFormText(null)).toBe("");
    expect(metadataFormText({})).toBe("");
    expect(metadataFormText({ a: 1 })).toBe('{\n  "a": 1\n}');
  });
});

describe("form starting values", () => {
  const machine = {
    id: "m-1",
    fingerprint: "fp",
    name: "box",
    platform: null,
    hostname: "h",
    ip: null,
    cores: 0,
    metadata: {},
  } as unknown as MachineResponse;

  it("takes the record's values, empty texts for missing ones and no cores for 0", () => {
    expect(machineFormDefaults(machine)).toEqual({
      license_id: "",
      fingerprint: "fp",
      name: "box",
      platform: "",
      hostname: "h",
      ip: "",
      cores: null,
      metadata: "",
    });
  });
});
