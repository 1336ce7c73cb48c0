import { useAtomValue } from "jotai";
import { useMemo } from "react";
import type { LicenseListOptions, LicenseResponse, UpdateLicenseRequestDto } from "@/bindings";
import { recordMutationAtom } from "@/data/mutation";
import {
  endlessListAtom,
  filtersAtom,
  firstPageAtom,
  idAndUpdates,
  PAGE_SIZE,
  useEndlessList,
  useFilters,
  useRecordList,
} from "@/data/records";
import { createEntityDialogAtoms } from "@/lib/entityDialogAtoms";
import { useDialogs } from "@/screens/kit";

export const defaultLicenseFilters: LicenseListOptions = {
  limit: null,
  page_number: null,
  page_size: PAGE_SIZE,
  page_cursor: null,
  status: null,
  product: null,
  policy: null,
  owner: null,
  user: null,
};

/** One filter record for the life of the page: it outlives navigation and account switches. */
export const licenseFiltersAtom = filtersAtom<LicenseListOptions>(defaultLicenseFilters);

export const licenseStatusOptions = [
  { value: "active", label: "Active" },
  { value: "inactive", label: "Inactive" },
  { value: "expired", label: "Expired" },
  { value: "suspended", label: "Suspended" },
];

const emptyAsNull = (text: string | null) => (text ? text : null);

/** What one page of the endless list asks for. */
export function licensePageInput(filters: LicenseListOptions, pageNumber: number): LicenseListOptions {
  return {
    limit: filters.limit ?? null,
    page_number: pageNumber,
    page_size: filters.page_size || PAGE_SIZE,
    page_cursor: null,
    status: emptyAsNull(filters.status),
    product: emptyAsNull(filters.product),
    policy: emptyAsNull(filters.policy),
    owner: emptyAsNull(filters.owner),
    user: emptyAsNull(filters.user),
  };
}

const licensePages = {
  procedure: "license.list_licenses" as const,
  filtersAtom: licenseFiltersAtom,
  pageSize: (filters: LicenseListOptions) => filters.page_size,
  pageInput: (filters: LicenseListOptions, pageNumber: number) => licensePageInput(filters, pageNumber),
};

/** The plain list: the first page (20 licences) under the filters. */
export const licensesQueryAtom = firstPageAtom(licensePages);

export const infiniteLicensesQueryAtom = endlessListAtom(licensePages);

const lists: ["license.list_licenses"] = ["license.list_licenses"];

export const createLicenseMutationAtom = recordMutationAtom({
  procedure: "license.create_license",
  event: "License Created",
  failureText: "License creation failed:",
  lists,
});
export const updateLicenseMutationAtom = recordMutationAtom({
  procedure: "license.update_license",
  event: "License Updated",
  failureText: "License update failed:",
  lists,
  input: idAndUpdates<UpdateLicenseRequestDto>,
});
export const deleteLicenseMutationAtom = recordMutationAtom({
  procedure: "license.delete_license",
  event: "License Deleted",
  failureText: "License deletion failed:",
  lists,
});
export const suspendLicenseMutationAtom = recordMutationAtom({
  procedure: "license.suspend_license",
  event: "License Suspended",
  failureText: "License suspension failed:",
  lists,
});
export const reinstateLicenseMutationAtom = recordMutationAtom({
  procedure: "license.reinstate_license",
  event: "License Reinstated",
  failureText: "License reinstatement failed:",
  lists,
});
export const renewLicenseMutationAtom = recordMutationAtom({
  procedure: "license.renew_license",
  event: "License Renewed",
  failureText: "License renewal failed:",
  lists,
});
export const revokeLicenseMutationAtom = recordMutationAtom({
  procedure: "license.revoke_license",
  event: "License Revoked",
  failureText: "License revocation failed:",
  lists,
});

function useLicenseMutations() {
  return {
    createLicense: useAtomValue(createLicenseMutationAtom),
    updateLicense: useAtomValue(updateLicenseMutationAtom),
    deleteLicense: useAtomValue(deleteLicenseMutationAtom),
    suspendLicense: useAtomValue(suspendLicenseMutationAtom),
    reinstateLicense: useAtomValue(reinstateLicenseMutationAtom),
    renewLicense: useAtomValue(renewLicenseMutationAtom),
    revokeLicense: useAtomValue(revokeLicenseMutationAtom),
  };
}

type FilterMember = "product" | "policy" | "status" | "user";

function useLicenseFilters() {
  const { filters, updateFilters, clearFilters } = useFilters(licenseFiltersAtom, defaultLicenseFilters);
  const setters = useMemo(() => {
    const set = (member: FilterMember) => (value: string | null) => updateFilters({ [member]: value });
    return {
      setProductFilter: set("product"),
      setPolicyFilter: set("policy"),
      setStatusFilter: set("status"),
      setUserFilter: set("user"),
    };
  }, [updateFilters]);
  return {
    filters,
    updateFilters,
    clearFilters,
    ...setters,
    selectedProductId: filters.product || null,
    selectedPolicyId: filters.policy || null,
    selectedStatus: filters.status || null,
    selectedUserId: filters.user || null,
  };
}

/** The plain list of the current filters, the filters and every licence change. */
export function useLicenses() {
  const { rows, count, refetch: _refetch, ...state } = useRecordList(licensesQueryAtom);
  return { licenses: rows, licensesCount: count, ...state, ...useLicenseFilters(), ...useLicenseMutations() };
}

/** The endless list: every loaded page in order, and the way to the next one. */
export function useInfiniteLicenses() {
  const { rows, count, ...state } = useEndlessList(infiniteLicensesQueryAtom);
  return { licenses: rows, licensesCount: count, ...state, ...useLicenseFilters(), ...useLicenseMutations() };
}

export const licenseDialogAtoms = createEntityDialogAtoms<LicenseResponse>("licenses");

export function useLicenseDialogs() {
  const { dialogState, selected, openCreate, openView, openEdit, openDelete, openCustom, closeAll } =
    useDialogs(licenseDialogAtoms);
  const handlers = useMemo(
    () => ({
      handleCreateLicense: () => openCreate(),
      handleViewLicense: (license: LicenseResponse) => openView(license),
      handleEditLicense: (license: LicenseResponse) => openEdit(license),
      handleDeleteLicense: (license: LicenseResponse) => openDelete(license),
      handleRevokeLicense: (license: LicenseResponse) => openCustom("revoke", license),
      closeAllDialogs: () => closeAll(),
    }),
    [openCreate, openView, openEdit, openDelete, openCustom, closeAll],
  );
  return { dialogState, selectedLicense: selected, handlers };
}
