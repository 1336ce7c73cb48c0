import { useAtomValue } from "jotai";
import { useCallback, useMemo } from "react";
import type { MachineListFiltersDto, MachineResponse } from "@/bindings";
import { endlessList, filtersAtom, useEndlessList, useFilters } from "@/data/lists";
import { recordMutationAtom } from "@/data/mutation";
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

/** The endless list: pages of machines under the filters. */
export const machineList = endlessList<MachineResponse>("machine", machineFiltersAtom);

const put = { changes: { kind: "machine" as const, effect: "put" as const } };

export const createMachineMutationAtom = recordMutationAtom({
  procedure: "machine.create_machine",
  event: "Machine Created",
  failureText: "Machine creation failed:",
  changes: { kind: "machine", effect: "create" },
});

export const updateMachineMutationAtom = recordMutationAtom({
  procedure: "machine.update_machine",
  event: "Machine Updated",
  failureText: "Machine update failed:",
  ...put,
});

export const deactivateMachineMutationAtom = recordMutationAtom({
  procedure: "machine.deactivate_machine",
  event: "Machine Deactivated",
  failureText: "Machine deactivation failed:",
  changes: { kind: "machine", effect: "remove" },
});

export const resetMachineHeartbeatMutationAtom = recordMutationAtom({
  procedure: "machine.reset_machine_heartbeat",
  event: "Machine Heartbeat Reset",
  failureText: "Machine heartbeat reset failed:",
  ...put,
});

export const machineDialogAtoms = createEntityDialogAtoms<MachineResponse>("machines");

function useMachineFilters() {
  const { filters, updateFilters, clearFilters } = useFilters(machineFiltersAtom, MACHINE_FILTER_DEFAULTS);
  const setProductFilter = useCallback((product: string | null) => updateFilters({ product }), [updateFilters]);
  return { filters, updateFilters, clearFilters, setProductFilter, selectedProductId: filters.product ?? null };
}

/** The machine changes, for the dialogs: no list is read for them. */
export function useMachineMutations() {
  return {
    createMachine: useAtomValue(createMachineMutationAtom),
    updateMachine: useAtomValue(updateMachineMutationAtom),
    deactivateMachine: useAtomValue(deactivateMachineMutationAtom),
    resetMachineHeartbeat: useAtomValue(resetMachineHeartbeatMutationAtom),
  };
}

/** The endless list the page shows. */
export function useInfiniteMachines() {
  const { rows, count, ...list } = useEndlessList(machineList);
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
