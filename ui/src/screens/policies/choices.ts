// Every policy, for the licence form's select.
import type { PolicyResponse } from "@/bindings";
import { useRecordChoices, type RecordOption } from "@/screens/kit";

const policyOption = (policy: PolicyResponse): RecordOption => ({
  value: policy.id,
  label: policy.name,
  detail: policy.id.slice(0, 8),
});

export function usePolicyChoices() {
  return useRecordChoices("policy", policyOption);
}
