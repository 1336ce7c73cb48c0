// Every policy, for the licence form's select.
import type { PolicyResponse } from "@/bindings";
import { allRecordsQueryAtom } from "@/data/allRecords";
import { useRecordChoices, type RecordOption } from "@/screens/kit";

export const allPoliciesQueryAtom = allRecordsQueryAtom({
  procedure: "policy.list_policies",
  pageInput: (page_number, page_size) => ({ limit: null, page_size, page_number, page_cursor: null, product_id: null }),
});

const policyOption = (policy: PolicyResponse): RecordOption => ({
  value: policy.id,
  label: policy.name,
  detail: policy.id.slice(0, 8),
});

export function usePolicyChoices() {
  return useRecordChoices(allPoliciesQueryAtom, policyOption);
}
