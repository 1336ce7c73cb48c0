import { describe, expect, it } from "vitest";
import type { MachineResponse, UpdateMachineRequestDto } from "@/bindings";
import { convertMachineForm, createMachineRequest, updateMachineRequest } from "./requests";
import { machineFormDefaults, type MachineFormValues } from "./schema";

const entered: MachineFormValues = {
  license_id: "lic-1",
  fingerprint: " fp-1 ",
  name: "",
  platform: "linux",
  hostname: "",
  ip: "",
  cores: null,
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
  const stored = {
    id: "m-9", fingerprint: "fp", name: "Build box", platform: "linux", hostname: "h1", ip: "10.0.0.1", cores: 0,
    metadata: { big: 1, team: "ops" }, require_heartbeat: false, heartbeat_status: "NOT_STARTED", heartbeat_duration: null,
    created: "", updated: "",
  } as MachineResponse;
  const opened = machineFormDefaults(stored);

  it.each<[string, Partial<MachineFormValues>, UpdateMachineRequestDto]>([
    ["an untouched form changes nothing, a stored 0 cores included", {}, {}],
    ["an emptied name, platform and metadata are cleared", { name: "", platform: "", metadata: "" }, { name: null, platform: null, metadata: null }],
    ["a changed name and cores go alone", { name: "Runner", cores: 4 }, { name: "Runner", cores: 4 }],
    ["metadata goes when its text changed", { metadata: '{"team": "dev"}' }, { metadata: { team: "dev" } }],
    ["metadata reformatted by blanks at its ends is no change", { metadata: `  ${opened.metadata}\n` }, {}],
  ])("%s", (_name, typed, sent) => {
    expect(updateMachineRequest({ ...opened, ...typed }, opened)).toEqual(sent);
  });
});
