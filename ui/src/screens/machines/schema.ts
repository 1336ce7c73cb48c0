import { z } from "zod";
import type { JsonValue, MachineResponse } from "@/bindings";
import { isBlankText, metadataFormText, parseMetadataText } from "@/lib/metadata";
import { metadataField, wholeNumberField } from "@/screens/kit/formRules";

/** Four decimal parts from 0 to 255, leading zeros allowed; nothing around them. */
export const IPV4_PATTERN =
  /^(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$/;

/** An IPv6 address as the web platform's URL parser reads one between brackets ("2001:db8::1"). */
export function isIpv6Address(text: string): boolean {
  if (!/^[0-9A-Fa-f:.]+$/.test(text) || !text.includes(":")) return false;
  try {
    new URL(`http://[${text}]/`);
    return true;
  } catch {
    return false;
  }
}

/** An IPv4 or IPv6 address: the service stores both. */
export function isIpAddress(text: string): boolean {
  return IPV4_PATTERN.test(text) || isIpv6Address(text);
}

export { parseMetadataText };

const optionalText = z.string().optional();

const machineFields = {
  name: optionalText,
  platform: optionalText,
  hostname: optionalText,
  ip: z
    .string()
    .optional()
    .refine((text) => isBlankText(text) || isIpAddress(text as string), { message: "Must be a valid IP address" }),
  cores: wholeNumberField("Cores"),
  metadata: metadataField(),
};

export const editMachineSchema = z.object(machineFields);

export const createMachineSchema = z.object({
  license_id: z.string().min(1, { message: "License is required" }),
  fingerprint: z.string().min(1, { message: "Fingerprint is required" }),
  ...machineFields,
});

export interface MachineFormValues {
  license_id?: string;
  fingerprint?: string;
  name: string;
  platform: string;
  hostname: string;
  ip: string;
  /** None (null), the number typed, or NaN for text that is no number. */
  cores: number | null;
  metadata: string;
}

/** What the form hands on once its values passed: cores and metadata converted. */
export interface MachineSubmitValues extends Omit<MachineFormValues, "cores" | "metadata"> {
  cores: number | null;
  metadata: JsonValue | null;
}

/** The form's starting values, taken at each opening: the record's own, or empty ones. */
export function machineFormDefaults(machine?: MachineResponse | null): MachineFormValues {
  return {
    license_id: "",
    fingerprint: machine?.fingerprint ?? "",
    name: machine?.name ?? "",
    platform: machine?.platform ?? "",
    hostname: machine?.hostname ?? "",
    ip: machine?.ip ?? "",
    // A machine reporting 0 cores reports none; starting at 0 would refuse the untouched form.
    cores: machine?.cores ? machine.cores : null,
    metadata: metadataFormText(machine?.metadata),
  };
}
