// The policy data every screen shares: the filter record (with its product filter), the plain
// and the paged list, the three mutations and the dialog state.
import { atom, useAtom, useAtomValue } from "jotai";
import { useCallback } from "react";
import type { ListPoliciesRequestDto, PolicyResponse, UpdatePolicyRequestDto } from "@/bindings";
import { recordMutationAtom } from "@/data/mutation";
import {
  endlessListAtom,
  filtersAtom,
  firstPageAtom,
  idAndUpdates,
  useEndlessList,
  useFilters,
  useRecordList,
} from "@/data/records";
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

/** The product filter alone; writing it keeps the paging members. */
export const policyProductFilterAtom = atom(
  (get) => get(policyFiltersAtom).product_id || null,
  (get, set, productId: string | null) => {
    const current = get(policyFiltersAtom);
    set(policyFiltersAtom, {
      limit: current.limit ?? 20,
      page_size: current.page_size ?? null,
      page_number: current.page_number ?? null,
      page_cursor: current.page_cursor ?? null,
      product_id: productId,
    });
  },
);

const policyPages = {
  procedure: "policy.list_policies" as const,
  filtersAtom: policyFiltersAtom,
  pageSize: (filters: ListPoliciesRequestDto) => filters.limit,
  pageInput: (filters: ListPoliciesRequestDto, page_number: number, size: number) => ({
    limit: size,
    page_size: size,
    page_number,
    page_cursor: null,
    product_id: filters.product_id ?? null,
  }),
};

/** The plain list: the first page under the filter. */
export const policiesQueryAtom = firstPageAtom(policyPages);

export const infinitePoliciesQueryAtom = endlessListAtom(policyPages);

const policyLists = ["policy.list_policies"] as const;

export const createPolicyMutationAtom = recordMutationAtom({
  procedure: "policy.create_policy",
  event: "Policy Created",
  failureText: "Policy creation failed:",
  lists: [...policyLists],
});

export const updatePolicyMutationAtom = recordMutationAtom({
  procedure: "policy.update_policy",
  event: "Policy Updated",
  failureText: "Policy update failed:",
  lists: [...policyLists],
  input: idAndUpdates<UpdatePolicyRequestDto>,
});

export const deletePolicyMutationAtom = recordMutationAtom({
  procedure: "policy.delete_policy",
  event: "Policy Deleted",
  failureText: "Policy deletion failed:",
  lists: [...policyLists],
});

export const policyDialogAtoms = createEntityDialogAtoms<PolicyResponse>("policies");

function usePolicyMutations() {
  return {
    createPolicy: useAtomValue(createPolicyMutationAtom),
    updatePolicy: useAtomValue(updatePolicyMutationAtom),
    deletePolicy: useAtomValue(deletePolicyMutationAtom),
  };
}

/** The plain list (the first 20 under the filter), which the licence screens read. */
export function usePolicies() {
  const list = useRecordList(policiesQueryAtom);
  const [selectedProductId, setSelectedProductId] = useAtom(policyProductFilterAtom);
  return {
    policies: list.rows,
    policiesCount: list.count,
    isLoading: list.isLoading,
    isInitialLoading: list.isInitialLoading,
    isFetching: list.isFetching,
    error: list.error,
    ...usePolicyMutations(),
    selectedProductId,
    setSelectedProductId,
  };
}

export function useInfinitePolicies() {
  const list = useEndlessList(infinitePoliciesQueryAtom);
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
