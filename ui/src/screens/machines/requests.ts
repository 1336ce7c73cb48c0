import type { CreateMachineRequestDto, JsonValue, UpdateMachineRequestDto } from "@/bindings";
import { isJsonObject } from "@/lib/metadata";
import { typedText, updateRequest } from "@/screens/kit/changes";
import { parseMetadataText, type MachineFormValues, type MachineSubmitValues } from "./schema";

/** The form's values once validated: no cores (or 0) is null, metadata parsed from its text. */
export function convertMachineForm(values: MachineFormValues): MachineSubmitValues {
  return {
    ...values,
    cores: values.cores ? values.cores : null,
    metadata: parseMetadataText(values.metadata),
  };
}

// An empty value (null, false, 0, "") means no metadata; only an object can be sent.
const metadataOrNull = (value: JsonValue | null) => (value && isJsonObject(value) ? value : null);

/** The add dialog's request, members in the order the native record lists them. Texts are sent as typed. */
export function createMachineRequest(values: MachineSubmitValues): CreateMachineRequestDto {
  return {
    fingerprint: values.fingerprint ?? "",
    ...machineAttributes(values),
    metadata: metadataOrNull(values.metadata),
    license_id: values.license_id ?? "",
  };
}

/** The members that create and edit send alike, in the records' order; metadata apart. */
function machineAttributes(values: Pick<MachineFormValues, "name" | "platform" | "hostname" | "ip"> & { cores?: number | null }) {
  return {
    name: typedText(values.name),
    platform: typedText(values.platform),
    hostname: typedText(values.hostname),
    ip: typedText(values.ip),
    cores: values.cores ? values.cores : null,
  };
}

/**
 * The edit dialog's request: only the members the user changed. An emptied text, number or
 * metadata goes as null, which clears it; metadata is compared as the text the form opened with.
 */
export function updateMachineRequest(values: MachineFormValues, initial: MachineFormValues): UpdateMachineRequestDto {
  return updateRequest(machineAttributes(values), machineAttributes(initial), {
    metadata: { next: values.metadata, start: initial.metadata },
  });
}
