// Policy form values -> the native requests.
import type { CreatePolicyRequestDto, JsonValue, UpdatePolicyRequestDto } from "@/bindings";
import { changedMembers, sameMetadataText } from "@/screens/kit/changes";
import { readJson } from "@/lib/exactJson";
import type { PolicyFormValues } from "./schema";

type Metadata = { [key in string]: JsonValue } | null;

/** Blank metadata is none; otherwise the form has already checked it holds a JSON object. */
export function metadataValue(text: string | undefined): Metadata {
  return text !== undefined && text.trim() !== "" ? (readJson(text) as Metadata) : null;
}

/** A strategy select left without a choice sends nothing. */
const strategy = (value: string | null) => value || null;

/** The members both requests share, from the form. */
function sharedMembers(values: PolicyFormValues) {
  return {
    name: values.name,
    duration: values.duration,
    strict: values.strict,
    floating: values.floating,
    require_heartbeat: values.require_heartbeat,
    heartbeat_duration: values.heartbeat_duration,
    heartbeat_cull_strategy: values.heartbeat_cull_strategy,
    heartbeat_resurrection_strategy: values.heartbeat_resurrection_strategy,
    heartbeat_basis: values.heartbeat_basis,
    machine_uniqueness_strategy: strategy(values.machine_uniqueness_strategy),
    component_uniqueness_strategy: strategy(values.component_uniqueness_strategy),
    machine_matching_strategy: strategy(values.machine_matching_strategy),
    component_matching_strategy: strategy(values.component_matching_strategy),
    expiration_strategy: strategy(values.expiration_strategy),
    expiration_basis: values.expiration_basis,
    renewal_basis: values.renewal_basis,
    authentication_strategy: strategy(values.authentication_strategy),
    machine_leasing_strategy: strategy(values.machine_leasing_strategy),
    process_leasing_strategy: strategy(values.process_leasing_strategy),
    overage_strategy: strategy(values.overage_strategy),
    transfer_strategy: strategy(values.transfer_strategy),
    max_machines: values.max_machines,
    max_processes: values.max_processes,
    max_cores: values.max_cores,
    max_uses: values.max_uses,
    protected: values.protected,
    require_check_in: values.require_check_in,
    check_in_interval: values.check_in_interval,
    check_in_interval_count: values.check_in_interval_count,
    max_users: values.max_users,
    metadata: metadataValue(values.metadata),
  };
}

export function toCreatePolicyRequest(values: PolicyFormValues): CreatePolicyRequestDto {
  const shared = sharedMembers(values);
  return {
    ...shared,
    encrypted: values.encrypted,
    use_pool: values.use_pool,
    max_licenses: values.max_licenses,
    product_id: values.product_id,
  };
}

/** The members the service clears with null: a limit or duration removed, the metadata emptied. */
const clearable = new Set<keyof UpdatePolicyRequestDto>([
  "duration",
  "heartbeat_duration",
  "max_machines",
  "max_processes",
  "max_cores",
  "max_uses",
  "check_in_interval_count",
  "max_users",
  "metadata",
]);

/**
 * Only the members the user changed, compared with the values the form opened with
 * (`policyToFormValues`): a stored limit of 0 or a strategy the form cannot show is never
 * written back. An emptied number goes as null, which removes the limit ("Leave empty for
 * unlimited"); emptied metadata as null, which clears it. Metadata is compared as its text, so
 * what the page cannot hold exactly (integers beyond 2^53) is never written back rounded.
 * A text or strategy that cannot be cleared is no change when left empty. Product, encryption
 * and pool are fixed at creation and not sent.
 */
export function toUpdatePolicyRequest(values: PolicyFormValues, initial: PolicyFormValues): UpdatePolicyRequestDto {
  const { metadata, ...next } = sharedMembers(values);
  const { metadata: _start, ...start } = sharedMembers(initial);
  const request: UpdatePolicyRequestDto = changedMembers(next, start);
  for (const key of Object.keys(request) as (keyof UpdatePolicyRequestDto)[]) {
    if (request[key] === null && !clearable.has(key)) delete request[key];
  }
  if (!sameMetadataText(values.metadata, initial.metadata)) request.metadata = metadata;
  return request;
}
