import type { CreateMachineRequestDto, JsonValue, MachineResponse, UpdateMachineRequestDto } from "@/bindings";
import { isJsonObject, metadataFromText } from "@/lib/metadata";
import { changedMembers, sameMetadataText } from "@/screens/kit/changes";
import { machineFormDefaults, parseMetadataText, type MachineFormValues, type MachineSubmitValues } from "./schema";

/** The form's values once validated: no cores (or 0) is null, metadata parsed from its text. */
export function convertMachineForm(values: MachineFormValues): MachineSubmitValues {
  return {
    ...values,
    cores: values.cores ? values.cores : null,
    metadata: parseMetadataText(values.metadata),
  };
}

const textOrNull = (text: string | undefined) => (text ? text : null);

// An empty value (null, false, 0, "") means no metadata; only an object can be sent.
const metadataOrNull = (value: JsonValue | null) => (value && isJsonObject(value) ? value : null);

/** The add dialog's request, members in the order the native record lists them. Texts are sent as typed. */
export function createMachineRequest(values: MachineSubmitValues): CreateMachineRequestDto {
  return {
    fingerprint: values.fingerprint ?? "",
    ...machineAttributes(values),
    license_id: values.license_id ?? "",
  };
}

/** The members that create and edit send alike, in the records' order. */
function machineAttributes(values: MachineSubmitValues) {
  return {
    name: textOrNull(values.name),
    platform: textOrNull(values.platform),
    hostname: textOrNull(values.hostname),
    ip: textOrNull(values.ip),
    cores: values.cores ?? null,
    metadata: metadataOrNull(values.metadata),
  };
}

/**
 * The edit dialog's request: only the members the user changed. An emptied text, number or
 * metadata goes as null, which clears it; metadata is compared as the text the form opened with.
 */
export function updateMachineRequest(machine: MachineResponse, values: MachineFormValues): [string, UpdateMachineRequestDto] {
  const initial = machineFormDefaults(machine);
  const { metadata: _next, ...next } = machineAttributes(convertMachineForm(values));
  const { metadata: _start, ...start } = machineAttributes(convertMachineForm(initial));
  const request: UpdateMachineRequestDto = changedMembers(next, start);
  if (!sameMetadataText(values.metadata, initial.metadata)) request.metadata = metadataFromText(values.metadata);
  return [machine.id, request];
}
