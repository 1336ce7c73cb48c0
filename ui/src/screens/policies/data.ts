// The policy data every screen shares: the filter record (with its product filter), the plain
// and the paged list, the three mutations and the dialog state.
import { useAtomValue } from "jotai";
import { useCallback } from "react";
import type { ListPoliciesRequestDto, PolicyResponse, UpdatePolicyRequestDto } from "@/bindings";
import { endlessList, filtersAtom, useEndlessList, useFilters } from "@/data/lists";
import { idAndUpdates, recordMutationAtom } from "@/data/mutation";
import { createEntityDialogAtoms } from "@/lib/entityDialogAtoms";
import { useDialogs } from "@/screens/kit";

export const defaultPolicyFilters: ListPoliciesRequestDto = {
  limit: 20,
  page_size: null,
  page_number: null,
  page_cursor: null,
  product_id: null,
};

export const policyFiltersAtom = filtersAtom(defaultPolicyFilters);

/** The endless list: pages of 20 policies under the product filter. */
export const policyList = endlessList<PolicyResponse>("policy", policyFiltersAtom);

export const createPolicyMutationAtom = recordMutationAtom({
  procedure: "policy.create_policy",
  event: "Policy Created",
  failureText: "Policy creation failed:",
  changes: { kind: "policy", effect: "create" },
});

export const updatePolicyMutationAtom = recordMutationAtom({
  procedure: "policy.update_policy",
  event: "Policy Updated",
  failureText: "Policy update failed:",
  changes: { kind: "policy", effect: "put" },
  input: idAndUpdates<UpdatePolicyRequestDto>,
});

export const deletePolicyMutationAtom = recordMutationAtom({
  procedure: "policy.delete_policy",
  event: "Policy Deleted",
  failureText: "Policy deletion failed:",
  changes: { kind: "policy", effect: "remove" },
});

export const policyDialogAtoms = createEntityDialogAtoms<PolicyResponse>("policies");

/** The policy changes, for the dialogs: no list is read for them. */
export function usePolicyMutations() {
  return {
    createPolicy: useAtomValue(createPolicyMutationAtom),
    updatePolicy: useAtomValue(updatePolicyMutationAtom),
    deletePolicy: useAtomValue(deletePolicyMutationAtom),
  };
}

export function useInfinitePolicies() {
  const list = useEndlessList(policyList);
  const { filters, updateFilters, clearFilters } = useFilters(policyFiltersAtom, defaultPolicyFilters);
  const setProductFilter = useCallback(
    (product_id: string | null) => updateFilters({ product_id }),
    [updateFilters],
  );
  return {
    policies: list.rows,
    policiesCount: list.count,
    isLoading: list.isLoading,
    isInitialLoading: list.isInitialLoading,
    isFetching: list.isFetching,
    isFetchingNextPage: list.isFetchingNextPage,
    hasNextPage: list.hasNextPage,
    error: list.error,
    nextPageError: list.nextPageError,
    retryNextPage: list.retryNextPage,
    fetchNextPage: list.fetchNextPage,
    filters,
    updateFilters,
    clearFilters,
    setProductFilter,
    selectedProductId: filters.product_id ?? null,
    ...usePolicyMutations(),
  };
}

export function usePolicyDialogs() {
  const d = useDialogs(policyDialogAtoms);
  return {
    dialogState: d.dialogState,
    selectedPolicy: d.selected,
    handlers: {
      handleCreatePolicy: d.openCreate,
      handleViewPolicy: d.openView,
      handleEditPolicy: d.openEdit,
      handleDeletePolicy: d.openDelete,
      closeAllDialogs: d.closeAll,
    },
    onOpenChange: d.onOpenChange,
  };
}
