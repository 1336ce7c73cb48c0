import { useAtomValue } from "jotai";
import { useMemo } from "react";
import type { LicenseListOptions, LicenseResponse, UpdateLicenseRequestDto } from "@/bindings";
import { endlessList, filtersAtom, useEndlessList, useFilters } from "@/data/lists";
import { idAndUpdates, recordMutationAtom } from "@/data/mutation";
import { PAGE_SIZE } from "@/data/paging";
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

/** The endless list: pages of 20 licences under the filters. */
export const licenseList = endlessList<LicenseResponse>("license", licenseFiltersAtom);

const put = { changes: { kind: "license" as const, effect: "put" as const } };
const remove = { changes: { kind: "license" as const, effect: "remove" as const } };

export const createLicenseMutationAtom = recordMutationAtom({
  procedure: "license.create_license",
  event: "License Created",
  failureText: "License creation failed:",
  changes: { kind: "license", effect: "create" },
});
export const updateLicenseMutationAtom = recordMutationAtom({
  procedure: "license.update_license",
  event: "License Updated",
  failureText: "License update failed:",
  ...put,
  input: idAndUpdates<UpdateLicenseRequestDto>,
});
export const deleteLicenseMutationAtom = recordMutationAtom({
  procedure: "license.delete_license",
  event: "License Deleted",
  failureText: "License deletion failed:",
  ...remove,
});
export const suspendLicenseMutationAtom = recordMutationAtom({
  procedure: "license.suspend_license",
  event: "License Suspended",
  failureText: "License suspension failed:",
  ...put,
});
export const reinstateLicenseMutationAtom = recordMutationAtom({
  procedure: "license.reinstate_license",
  event: "License Reinstated",
  failureText: "License reinstatement failed:",
  ...put,
});
export const renewLicenseMutationAtom = recordMutationAtom({
  procedure: "license.renew_license",
  event: "License Renewed",
  failureText: "License renewal failed:",
  ...put,
});
export const revokeLicenseMutationAtom = recordMutationAtom({
  procedure: "license.revoke_license",
  event: "License Revoked",
  failureText: "License revocation failed:",
  ...remove,
});

/** The licence changes, for the dialogs and row actions: no list is read for them. */
export function useLicenseMutations() {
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

/** The endless list: every loaded page in order, and the way to the next one. */
export function useInfiniteLicenses() {
  const { rows, count, ...state } = useEndlessList(licenseList);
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
