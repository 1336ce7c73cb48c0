import { useAtomValue } from "jotai";
import { useCallback, useMemo } from "react";
import type { MachineListFiltersDto, MachineResponse } from "@/bindings";
import { recordMutationAtom } from "@/data/mutation";
import { endlessListAtom, filtersAtom, firstPageAtom, useEndlessList, useFilters, useRecordList } from "@/data/records";
import { createEntityDialogAtoms } from "@/lib/entityDialogAtoms";
import { useDialogs } from "@/screens/kit";

export const DEFAULT_PAGE_SIZE = 20;

export const MACHINE_FILTER_DEFAULTS: MachineListFiltersDto = {
  limit: DEFAULT_PAGE_SIZE,
  page_size: null,
  page_number: null,
  page_cursor: null,
  license: null,
  user: null,
  platform: null,
  name: null,
  fingerprint: null,
  ip: null,
  hostname: null,
  product: null,
  owner: null,
  group: null,
  metadata: null,
};

/** One filter record for the whole run: it outlives the screen and account switches. */
export const machineFiltersAtom = filtersAtom(MACHINE_FILTER_DEFAULTS);

export function machinePageSize(filters: MachineListFiltersDto): number {
  return filters.limit ? filters.limit : DEFAULT_PAGE_SIZE;
}

const orNull = <T>(value: T | null | undefined): T | null => (value === "" || value === undefined ? null : value);

/** The input of one page of the endless list: paging from the page size, every filter as set or null. */
export function machinePageInput(filters: MachineListFiltersDto, pageNumber: number): MachineListFiltersDto {
  const size = machinePageSize(filters);
  return {
    limit: size,
    page_size: size,
    page_number: pageNumber,
    page_cursor: null,
    license: orNull(filters.license),
    user: orNull(filters.user),
    platform: orNull(filters.platform),
    name: orNull(filters.name),
    fingerprint: orNull(filters.fingerprint),
    ip: orNull(filters.ip),
    hostname: orNull(filters.hostname),
    product: orNull(filters.product),
    owner: orNull(filters.owner),
    group: orNull(filters.group),
    metadata: orNull(filters.metadata),
  };
}

const machineLists = { lists: ["machine.list_machines" as const] };

export const createMachineMutationAtom = recordMutationAtom({
  procedure: "machine.create_machine",
  event: "Machine Created",
  failureText: "Machine creation failed:",
  ...machineLists,
});

export const updateMachineMutationAtom = recordMutationAtom({
  procedure: "machine.update_machine",
  event: "Machine Updated",
  failureText: "Machine update failed:",
  ...machineLists,
});

export const deactivateMachineMutationAtom = recordMutationAtom({
  procedure: "machine.deactivate_machine",
  event: "Machine Deactivated",
  failureText: "Machine deactivation failed:",
  ...machineLists,
});

export const resetMachineHeartbeatMutationAtom = recordMutationAtom({
  procedure: "machine.reset_machine_heartbeat",
  event: "Machine Heartbeat Reset",
  failureText: "Machine heartbeat reset failed:",
  ...machineLists,
});

export const machineDialogAtoms = createEntityDialogAtoms<MachineResponse>("machines");

/** The plain list: the filter record sent unchanged; the previous rows stand in while a new key loads. */
const machinePages = {
  procedure: "machine.list_machines" as const,
  filtersAtom: machineFiltersAtom,
  pageInput: (filters: MachineListFiltersDto, pageNumber: number) => machinePageInput(filters, pageNumber),
  pageSize: machinePageSize,
};

/** The plain list: the first page under the filters. */
export const machinesQueryAtom = firstPageAtom(machinePages);

export const infiniteMachinesQueryAtom = endlessListAtom(machinePages);

function useMachineFilters() {
  const { filters, updateFilters, clearFilters } = useFilters(machineFiltersAtom, MACHINE_FILTER_DEFAULTS);
  const setProductFilter = useCallback((product: string | null) => updateFilters({ product }), [updateFilters]);
  return { filters, updateFilters, clearFilters, setProductFilter, selectedProductId: filters.product ?? null };
}

function useMachineMutations() {
  return {
    createMachine: useAtomValue(createMachineMutationAtom),
    updateMachine: useAtomValue(updateMachineMutationAtom),
    deactivateMachine: useAtomValue(deactivateMachineMutationAtom),
    resetMachineHeartbeat: useAtomValue(resetMachineHeartbeatMutationAtom),
  };
}

/** The plain list with the filters and the four changes; the dialogs work through it. */
export function useMachines() {
  const { rows, count, ...list } = useRecordList(machinesQueryAtom);
  return { machines: rows, machinesCount: count, ...list, ...useMachineFilters(), ...useMachineMutations() };
}

/** The endless list the page shows. */
export function useInfiniteMachines() {
  const { rows, count, ...list } = useEndlessList(infiniteMachinesQueryAtom);
  return { machines: rows, machinesCount: count, ...list, ...useMachineFilters(), ...useMachineMutations() };
}

export function useMachineDialogs() {
  const dialogs = useDialogs(machineDialogAtoms);
  const { openCreate, openView, openEdit, openDelete, openCustom, closeAll } = dialogs;
  // The same handlers on every render: the table builds its columns from them once.
  const handlers = useMemo(
    () => ({
      handleCreateMachine: openCreate,
      handleViewMachine: openView,
      handleEditMachine: openEdit,
      handleDeactivateMachine: openDelete,
      handleResetHeartbeat: (machine: MachineResponse) => openCustom("reset_heartbeat", machine),
      closeAllDialogs: closeAll,
    }),
    [openCreate, openView, openEdit, openDelete, openCustom, closeAll],
  );
  return {
    dialogState: dialogs.dialogState,
    selectedMachine: dialogs.selected,
    /** For every dialog: closing one closes all and clears the selection. */
    onOpenChange: dialogs.onOpenChange,
    handlers,
  };
}
