// Policy form values -> the native requests.
import type { CreatePolicyRequestDto, UpdatePolicyRequestDto } from "@/bindings";
import { metadataFromText } from "@/lib/metadata";
import { updateRequest } from "@/screens/kit/changes";
import type { PolicyFormValues } from "./schema";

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
  };
}

export function toCreatePolicyRequest(values: PolicyFormValues): CreatePolicyRequestDto {
  const shared = sharedMembers(values);
  return {
    ...shared,
    metadata: metadataFromText(values.metadata),
    encrypted: values.encrypted,
    use_pool: values.use_pool,
    max_licenses: values.max_licenses,
    product_id: values.product_id,
  };
}

/** The members the service clears with null: a limit or duration removed. Metadata is cleared apart. */
const clearable: ReadonlySet<string> = new Set([
  "duration",
  "heartbeat_duration",
  "max_machines",
  "max_processes",
  "max_cores",
  "max_uses",
  "check_in_interval_count",
  "max_users",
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
  const next = sharedMembers(values);
  const unclearable = (Object.keys(next) as (keyof typeof next)[]).filter((key) => !clearable.has(key));
  return updateRequest(next, sharedMembers(initial), {
    unclearable,
    metadata: { next: values.metadata, start: initial.metadata },
  });
}
