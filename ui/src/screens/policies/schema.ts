// The policy form: its values, validation, select options and starting values.
import { z } from "zod";
import type { PolicyResponse } from "@/bindings";
import { metadataFormText } from "@/lib/metadata";
import { metadataField, requiredText, wholeNumberField } from "@/screens/kit/formRules";
import type { SelectOption } from "@/screens/kit/OptionSelect";

export const expirationStrategyOptions: SelectOption[] = [
  { value: "RESTRICT_ACCESS", label: "Restrict Access" },
  { value: "REVOKE_ACCESS", label: "Revoke Access" },
  { value: "MAINTAIN_ACCESS", label: "Maintain Access" },
  { value: "ALLOW_ACCESS", label: "Allow Access" },
];

export const authenticationStrategyOptions: SelectOption[] = [
  { value: "TOKEN", label: "Token" },
  { value: "LICENSE", label: "License" },
  { value: "MIXED", label: "Mixed" },
  { value: "NONE", label: "None" },
];

export const uniquenessStrategyOptions: SelectOption[] = [
  { value: "UNIQUE_PER_ACCOUNT", label: "Per Account" },
  { value: "UNIQUE_PER_PRODUCT", label: "Per Product" },
  { value: "UNIQUE_PER_POLICY", label: "Per Policy" },
  { value: "UNIQUE_PER_LICENSE", label: "Per License" },
  { value: "UNIQUE_PER_MACHINE", label: "Per Machine" },
];

export const matchingStrategyOptions: SelectOption[] = [
  { value: "MATCH_ANY", label: "Match Any" },
  { value: "MATCH_TWO", label: "Match Two" },
  { value: "MATCH_MOST", label: "Match Most" },
  { value: "MATCH_ALL", label: "Match All" },
];

// The service's own spellings of the overage factors, which the native side passes on as they are.
export const overageStrategyOptions: SelectOption[] = [
  { value: "NO_OVERAGE", label: "No Overage" },
  { value: "ALWAYS_ALLOW_OVERAGE", label: "Always Allow" },
  { value: "ALLOW_1_25X_OVERAGE", label: "Allow 1.25x" },
  { value: "ALLOW_1_5X_OVERAGE", label: "Allow 1.5x" },
  { value: "ALLOW_2X_OVERAGE", label: "Allow 2x" },
];

export const transferStrategyOptions: SelectOption[] = [
  { value: "KEEP_POLICY", label: "Keep Policy" },
  { value: "RESET_POLICY", label: "Reset Policy" },
  { value: "KEEP_EXPIRY", label: "Keep Expiry" },
  { value: "RESET_EXPIRY", label: "Reset Expiry" },
];

export const leasingStrategyOptions: SelectOption[] = [
  { value: "PER_MACHINE", label: "Per Machine" },
  { value: "PER_LICENSE", label: "Per License" },
  { value: "PER_USER", label: "Per User" },
];

export const checkInIntervalOptions: SelectOption[] = [
  { value: "day", label: "Daily" },
  { value: "week", label: "Weekly" },
  { value: "month", label: "Monthly" },
];

/** A limit read as a 32-bit whole number by the native side: positive, whole, in range; null passes. */
const limit = wholeNumberField;

const optionalText = z.string().nullable();

export const policyFormSchema = z.object({
  name: requiredText("Policy name is required").refine((name) => name.length >= 2, "Policy name must be at least 2 characters"),
  product_id: z.string(),
  duration: limit("Duration"),
  max_machines: limit("Max machines"),
  strict: z.boolean(),
  floating: z.boolean(),
  protected: z.boolean(),
  encrypted: z.boolean(),
  expiration_strategy: z.string(),
  authentication_strategy: z.string(),
  metadata: metadataField(),
  require_heartbeat: z.boolean(),
  heartbeat_duration: limit("Heartbeat duration"),
  heartbeat_cull_strategy: optionalText,
  heartbeat_resurrection_strategy: optionalText,
  heartbeat_basis: optionalText,
  require_check_in: z.boolean(),
  check_in_interval: optionalText,
  check_in_interval_count: limit("Check-in interval count"),
  max_processes: limit("Max processes"),
  max_cores: limit("Max cores"),
  max_uses: limit("Max uses"),
  max_users: limit("Max users"),
  machine_uniqueness_strategy: optionalText,
  component_uniqueness_strategy: optionalText,
  machine_matching_strategy: optionalText,
  component_matching_strategy: optionalText,
  expiration_basis: optionalText,
  renewal_basis: optionalText,
  machine_leasing_strategy: optionalText,
  process_leasing_strategy: optionalText,
  overage_strategy: optionalText,
  transfer_strategy: optionalText,
  use_pool: z.boolean(),
  max_licenses: limit("Max licenses"),
});

export type PolicyFormValues = z.infer<typeof policyFormSchema>;

export type PolicyFormMode = "create" | "edit";

export function createPolicyDefaults(): PolicyFormValues {
  return {
    name: "",
    product_id: "",
    duration: null,
    max_machines: null,
    strict: false,
    floating: false,
    protected: false,
    encrypted: false,
    expiration_strategy: "RESTRICT_ACCESS",
    authentication_strategy: "TOKEN",
    metadata: "",
    require_heartbeat: false,
    heartbeat_duration: null,
    heartbeat_cull_strategy: null,
    heartbeat_resurrection_strategy: null,
    heartbeat_basis: null,
    require_check_in: false,
    check_in_interval: null,
    check_in_interval_count: null,
    max_processes: null,
    max_cores: null,
    max_uses: null,
    max_users: null,
    machine_uniqueness_strategy: null,
    component_uniqueness_strategy: null,
    machine_matching_strategy: null,
    component_matching_strategy: null,
    expiration_basis: null,
    renewal_basis: null,
    machine_leasing_strategy: null,
    process_leasing_strategy: null,
    overage_strategy: null,
    transfer_strategy: null,
    use_pool: false,
    max_licenses: null,
  };
}

const squash = (text: string) => text.replace(/_/g, "").toLowerCase();

/**
 * The option value a strategy from a record stands for. Records carry display names
 * ("RestrictAccess", "Allow125xOverage"); the form sends the constants ("RESTRICT_ACCESS",
 * "ALLOW_1_25X_OVERAGE"). A value matching no option gives null, so nothing is sent back for it.
 */
export function strategyOptionValue(value: string | null | undefined, options: readonly SelectOption[]): string | null {
  if (!value) return null;
  const squashed = squash(value);
  return options.find((o) => o.value === value || squash(o.value) === squashed)?.value ?? null;
}

/** The strategy members edited with a select, and their options. */
export const strategySelects = {
  expiration_strategy: expirationStrategyOptions,
  authentication_strategy: authenticationStrategyOptions,
  machine_uniqueness_strategy: uniquenessStrategyOptions,
  component_uniqueness_strategy: uniquenessStrategyOptions,
  machine_matching_strategy: matchingStrategyOptions,
  component_matching_strategy: matchingStrategyOptions,
  overage_strategy: overageStrategyOptions,
  transfer_strategy: transferStrategyOptions,
  machine_leasing_strategy: leasingStrategyOptions,
  process_leasing_strategy: leasingStrategyOptions,
} as const;

/** The two strategies every policy has: shown as unset ("") rather than null when unrecognised. */
const fixedStrategies = { expiration_strategy: true, authentication_strategy: true };

/** Edit mode: each member from the policy; a missing or empty one (null, "", 0, false) as in create mode. */
export function policyToFormValues(policy: PolicyResponse): PolicyFormValues {
  const defaults = createPolicyDefaults();
  const values = { ...defaults } as Record<string, unknown>;
  for (const key of Object.keys(defaults) as (keyof PolicyFormValues)[]) {
    if (key === "metadata") continue;
    const given = (policy as unknown as Record<string, unknown>)[key];
    if (given !== null && given !== undefined && given !== "" && given !== 0 && given !== false) values[key] = given;
  }
  for (const [key, options] of Object.entries(strategySelects)) {
    const given = (policy as unknown as Record<string, string | null>)[key];
    if (given) values[key] = strategyOptionValue(given, options) ?? (key in fixedStrategies ? "" : null);
  }
  values.metadata = metadataFormText(policy.metadata);
  return values as PolicyFormValues;
}
