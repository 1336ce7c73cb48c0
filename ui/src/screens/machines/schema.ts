import { z } from "zod";
import type { JsonValue, MachineResponse } from "@/bindings";
import { isBlankText, isMetadataText, parseMetadataText, type Metadata } from "@/lib/metadata";

/** Four decimal parts from 0 to 255, leading zeros allowed; nothing around them. */
export const IPV4_PATTERN =
  /^(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$/;

/** The text of a metadata object for the form: nothing for none or an empty object. */
export function formatMetadataText(metadata: Metadata | null | undefined): string {
  if (!metadata || Object.keys(metadata).length === 0) return "";
  return JSON.stringify(metadata, null, 2);
}

export { parseMetadataText };

// The native records hold metadata as an object: a list or a number would only come
// back as an unreadable-input refusal, so the form says so itself.
const metadataText = z.string().optional().refine(isMetadataText, { message: "Must be valid JSON" });

const optionalText = z.string().optional();

const machineFields = {
  name: optionalText,
  platform: optionalText,
  hostname: optionalText,
  ip: z
    .string()
    .optional()
    .refine((text) => isBlankText(text) || IPV4_PATTERN.test(text as string), { message: "Must be a valid IP address" }),
  cores: z
    .number()
    .int({ message: "Expected integer, received float" })
    .positive({ message: "Cores must be a positive integer" })
    .optional(),
  metadata: metadataText,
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
  cores?: number;
  metadata: string;
}

/** What the form hands on once its values passed: cores and metadata converted. */
export interface MachineSubmitValues extends Omit<MachineFormValues, "cores" | "metadata"> {
  cores: number | null;
  metadata: JsonValue | null;
}

/** The number a "CPU Cores" input holds; an empty (or unreadable) input holds none. */
export function coresInputValue(text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const value = Number(text);
  return Number.isNaN(value) ? undefined : value;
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
    cores: machine?.cores ? machine.cores : undefined,
    metadata: formatMetadataText(machine?.metadata),
  };
}
