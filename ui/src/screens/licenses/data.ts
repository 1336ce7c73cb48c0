import { atom, useAtomValue, useSetAtom } from "jotai";
import { atomWithInfiniteQuery, atomWithQuery } from "jotai-tanstack-query";
import { useCallback, useMemo } from "react";
import type { LicenseListOptions, LicenseResponse, UpdateLicenseRequestDto } from "@/bindings";
import { activeAccountIdAtom } from "@/data/accounts";
import { recordMutationAtom } from "@/data/mutation";
import { queryKey } from "@/data/queryKeys";
import { rpcClient } from "@/data/rpcClient";
import { createEntityDialogAtoms } from "@/lib/entityDialogAtoms";

export const LICENSE_PAGE_SIZE = 20;

export const defaultLicenseFilters = (): LicenseListOptions => ({
  limit: null,
  page_number: null,
  page_size: LICENSE_PAGE_SIZE,
  status: null,
  product: null,
  policy: null,
  owner: null,
  user: null,
});

/** One filter record for the life of the page: it outlives navigation and account switches. */
export const licenseFiltersAtom = atom<LicenseListOptions>(defaultLicenseFilters());

export const licenseStatusOptions = [
  { value: "active", label: "Active" },
  { value: "inactive", label: "Inactive" },
  { value: "expired", label: "Expired" },
  { value: "suspended", label: "Suspended" },
] as const;

const emptyAsNull = (text: string | null) => (text ? text : null);

/** What one page of the endless list asks for. */
export function licensePageInput(filters: LicenseListOptions, pageNumber: number): LicenseListOptions {
  return {
    limit: filters.limit ?? null,
    page_number: pageNumber,
    page_size: filters.page_size || LICENSE_PAGE_SIZE,
    status: emptyAsNull(filters.status),
    product: emptyAsNull(filters.product),
    policy: emptyAsNull(filters.policy),
    owner: emptyAsNull(filters.owner),
    user: emptyAsNull(filters.user),
  };
}

/** A full page may have a successor; a short one ends the list. */
export function nextLicensePage(lastPage: readonly unknown[], pageNumber: number, pageSize: number): number | undefined {
  return lastPage.length === pageSize ? pageNumber + 1 : undefined;
}

export const licensesQueryAtom = atomWithQuery((get) => {
  const account = get(activeAccountIdAtom);
  const filters = get(licenseFiltersAtom);
  return {
    queryKey: queryKey("license.list_licenses", { account, params: filters }),
    queryFn: () => rpcClient.query("license.list_licenses", filters),
    enabled: account !== null,
    placeholderData: (previous: LicenseResponse[] | undefined) => previous ?? [],
  };
});

export const infiniteLicensesQueryAtom = atomWithInfiniteQuery((get) => {
  const account = get(activeAccountIdAtom);
  const filters = get(licenseFiltersAtom);
  const pageSize = filters.page_size || LICENSE_PAGE_SIZE;
  return {
    queryKey: queryKey("license.list_licenses", { account, infinite: true, params: filters }),
    queryFn: ({ pageParam }: { pageParam: number }) =>
      rpcClient.query("license.list_licenses", licensePageInput(filters, pageParam)),
    initialPageParam: 1,
    getNextPageParam: (lastPage: LicenseResponse[], _all: LicenseResponse[][], lastPageParam: number) =>
      nextLicensePage(lastPage, lastPageParam, pageSize),
    enabled: account !== null,
  };
});

const licenseLists = ["license.list_licenses"] as const;

export const createLicenseMutationAtom = recordMutationAtom({
  procedure: "license.create_license",
  event: "License Created",
  failureText: "License creation failed:",
  lists: [...licenseLists],
});
export const updateLicenseMutationAtom = recordMutationAtom({
  procedure: "license.update_license",
  event: "License Updated",
  failureText: "License update failed:",
  lists: [...licenseLists],
});
export const deleteLicenseMutationAtom = recordMutationAtom({
  procedure: "license.delete_license",
  event: "License Deleted",
  failureText: "License deletion failed:",
  lists: [...licenseLists],
});
export const suspendLicenseMutationAtom = recordMutationAtom({
  procedure: "license.suspend_license",
  event: "License Suspended",
  failureText: "License suspension failed:",
  lists: [...licenseLists],
});
export const reinstateLicenseMutationAtom = recordMutationAtom({
  procedure: "license.reinstate_license",
  event: "License Reinstated",
  failureText: "License reinstatement failed:",
  lists: [...licenseLists],
});
export const renewLicenseMutationAtom = recordMutationAtom({
  procedure: "license.renew_license",
  event: "License Renewed",
  failureText: "License renewal failed:",
  lists: [...licenseLists],
});
export const revokeLicenseMutationAtom = recordMutationAtom({
  procedure: "license.revoke_license",
  event: "License Revoked",
  failureText: "License revocation failed:",
  lists: [...licenseLists],
});

export interface LicenseUpdate {
  id: string;
  updates: UpdateLicenseRequestDto;
}

function useLicenseMutations() {
  const createLicense = useAtomValue(createLicenseMutationAtom);
  const update = useAtomValue(updateLicenseMutationAtom);
  const deleteLicense = useAtomValue(deleteLicenseMutationAtom);
  const suspendLicense = useAtomValue(suspendLicenseMutationAtom);
  const reinstateLicense = useAtomValue(reinstateLicenseMutationAtom);
  const renewLicense = useAtomValue(renewLicenseMutationAtom);
  const revokeLicense = useAtomValue(revokeLicenseMutationAtom);
  const updateMutateAsync = update.mutateAsync;
  const updateLicense = useMemo(
    () => ({
      ...update,
      mutateAsync: ({ id, updates }: LicenseUpdate) => updateMutateAsync([id, updates]),
    }),
    [update, updateMutateAsync],
  );
  return { createLicense, updateLicense, deleteLicense, suspendLicense, reinstateLicense, renewLicense, revokeLicense };
}

function useLicenseFilters() {
  const setFilters = useSetAtom(licenseFiltersAtom);
  const filters = useAtomValue(licenseFiltersAtom);
  const updateFilters = useCallback(
    (changes: Partial<LicenseListOptions>) => setFilters((current) => ({ ...current, ...changes })),
    [setFilters],
  );
  const clearFilters = useCallback(() => setFilters(defaultLicenseFilters()), [setFilters]);
  const setter = (member: "product" | "policy" | "status" | "user") => (value: string | null) =>
    updateFilters({ [member]: value });
  return {
    filters,
    updateFilters,
    clearFilters,
    setProductFilter: setter("product"),
    setPolicyFilter: setter("policy"),
    setStatusFilter: setter("status"),
    setUserFilter: setter("user"),
    selectedProductId: filters.product || null,
    selectedPolicyId: filters.policy || null,
    selectedStatus: filters.status || null,
    selectedUserId: filters.user || null,
  };
}

/** The plain list (first page of the current filters), the filters and every licence change. */
export function useLicenses() {
  const query = useAtomValue(licensesQueryAtom);
  const licenses = query.data ?? [];
  return {
    licenses,
    licensesCount: licenses.length,
    isLoading: query.isPending || query.isPlaceholderData,
    isInitialLoading: (query.isPending || query.isPlaceholderData) && query.isFetching,
    isFetching: query.isFetching,
    error: query.error,
    ...useLicenseFilters(),
    ...useLicenseMutations(),
  };
}

/** The endless list: every loaded page in order, and the way to the next one. */
export function useInfiniteLicenses() {
  const query = useAtomValue(infiniteLicensesQueryAtom);
  const pages = query.data?.pages;
  const licenses = useMemo(() => pages?.flat() ?? [], [pages]);
  const { hasNextPage, isFetchingNextPage, fetchNextPage: fetchNext } = query;
  const fetchNextPage = useCallback(() => {
    if (hasNextPage && !isFetchingNextPage) void fetchNext();
  }, [hasNextPage, isFetchingNextPage, fetchNext]);
  return {
    licenses,
    licensesCount: licenses.length,
    isLoading: query.isPending,
    isInitialLoading: query.isPending && query.isFetching,
    isFetching: query.isFetching,
    isFetchingNextPage,
    hasNextPage,
    fetchNextPage,
    error: query.error,
    ...useLicenseFilters(),
    ...useLicenseMutations(),
  };
}

export const licenseDialogAtoms = createEntityDialogAtoms<LicenseResponse>("licenses");

export function useLicenseDialogs() {
  const dialogState = useAtomValue(licenseDialogAtoms.dialogStateAtom);
  const selectedLicense = useAtomValue(licenseDialogAtoms.selectedItemAtom);
  const handleCreateLicense = useSetAtom(licenseDialogAtoms.openCreateDialogAtom);
  const handleViewLicense = useSetAtom(licenseDialogAtoms.openViewDialogAtom);
  const handleEditLicense = useSetAtom(licenseDialogAtoms.openEditDialogAtom);
  const handleDeleteLicense = useSetAtom(licenseDialogAtoms.openDeleteDialogAtom);
  const openCustom = useSetAtom(licenseDialogAtoms.openCustomDialogAtom);
  const closeAllDialogs = useSetAtom(licenseDialogAtoms.closeAllDialogsAtom);
  const handleRevokeLicense = useCallback(
    (license: LicenseResponse) => openCustom({ dialogType: "revoke", item: license }),
    [openCustom],
  );
  const handlers = useMemo(
    () => ({
      handleCreateLicense: () => handleCreateLicense(),
      handleViewLicense,
      handleEditLicense,
      handleDeleteLicense,
      handleRevokeLicense,
      closeAllDialogs: () => closeAllDialogs(),
    }),
    [handleCreateLicense, handleViewLicense, handleEditLicense, handleDeleteLicense, handleRevokeLicense, closeAllDialogs],
  );
  return { dialogState, selectedLicense, handlers };
}
