import { atom } from "jotai";
import type { MachineListFiltersDto, MachineResponse } from "@/bindings";
import { recordMutationAtom } from "@/data/mutation";
import { createEntityDialogAtoms } from "@/lib/entityDialogAtoms";

export const DEFAULT_PAGE_SIZE = 20;

export const MACHINE_FILTER_DEFAULTS: MachineListFiltersDto = {
  limit: DEFAULT_PAGE_SIZE,
  page_size: null,
  page_number: null,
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
export const machineFiltersAtom = atom<MachineListFiltersDto>({ ...MACHINE_FILTER_DEFAULTS });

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
