import type { CreateMachineRequestDto, JsonValue, MachineResponse, UpdateMachineRequestDto } from "@/bindings";
import { isJsonObject } from "@/lib/metadata";
import { parseMetadataText, type MachineFormValues, type MachineSubmitValues } from "./schema";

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
function machineAttributes(values: MachineSubmitValues): UpdateMachineRequestDto {
  return {
    name: textOrNull(values.name),
    platform: textOrNull(values.platform),
    hostname: textOrNull(values.hostname),
    ip: textOrNull(values.ip),
    cores: values.cores ?? null,
    metadata: metadataOrNull(values.metadata),
  };
}

/** The edit dialog's request; an emptied text is null, which the native side reads as unchanged. */
export function updateMachineRequest(
  machine: Pick<MachineResponse, "id">,
  values: MachineSubmitValues,
): [string, UpdateMachineRequestDto] {
  return [machine.id, machineAttributes(values)];
}
