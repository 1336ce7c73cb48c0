import { describe, expect, it } from "vitest";
import { convertMachineForm, createMachineRequest, updateMachineRequest } from "./requests";
import type { MachineFormValues } from "./schema";

const entered: MachineFormValues = {
  license_id: "lic-1",
  fingerprint: " fp-1 ",
  name: "",
  platform: "linux",
  hostname: "",
  ip: "",
  cores: undefined,
  metadata: "",
};

describe("add request", () => {
  it("lists every member in the record's order, empty texts as null, texts untrimmed", () => {
    const request = createMachineRequest(convertMachineForm(entered));
    expect(JSON.stringify(request)).toBe(
      JSON.stringify({
        fingerprint: " fp-1 ",
        name: null,
        platform: "linux",
        hostname: null,
        ip: null,
        cores: null,
        metadata: null,
        license_id: "lic-1",
      }),
    );
  });

  it("sends cores and a metadata object as entered; 0 cores and an empty text as null", () => {
    const withValues = convertMachineForm({ ...entered, cores: 8, metadata: '{"team": "ops"}', ip: "10.0.0.1" });
    expect(createMachineRequest(withValues)).toMatchObject({ cores: 8, metadata: { team: "ops" }, ip: "10.0.0.1" });
    expect(createMachineRequest(convertMachineForm({ ...entered, cores: 0, metadata: "  " }))).toMatchObject({
      cores: null,
      metadata: null,
    });
  });
});

describe("edit request", () => {
  it("pairs the machine's id with the six changeable members; an emptied name is null", () => {
    const values = convertMachineForm({ ...entered, name: "", metadata: '{\n  "a": 1\n}', cores: 2 });
    expect(updateMachineRequest({ id: "m-9" }, values)).toEqual([
      "m-9",
      { name: null, platform: "linux", hostname: null, ip: null, cores: 2, metadata: { a: 1 } },
    ]);
  });
});
