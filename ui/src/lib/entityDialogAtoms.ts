import { atom, type PrimitiveAtom, type WritableAtom } from "jotai";

export interface DialogFlags {
  create: boolean;
  view: boolean;
  edit: boolean;
  delete: boolean;
  [custom: string]: boolean;
}

const closedFlags = (): DialogFlags => ({ create: false, view: false, edit: false, delete: false });

type Action<Args extends unknown[]> = WritableAtom<null, Args, void>;

export interface EntityDialogAtoms<T> {
  dialogStateAtom: PrimitiveAtom<DialogFlags>;
  selectedItemAtom: PrimitiveAtom<T | null>;
  openCreateDialogAtom: Action<[]>;
  openViewDialogAtom: Action<[item: T]>;
  openEditDialogAtom: Action<[item: T]>;
  openDeleteDialogAtom: Action<[item: T]>;
  openCustomDialogAtom: Action<[args: { dialogType: string; item?: T | null }]>;
  closeAllDialogsAtom: Action<[]>;
}

// One set per entity key for the life of the page, so that every screen or
// row menu asking for the same key works on the same dialogs.
const registry = new Map<string, EntityDialogAtoms<unknown>>();

function makeAtoms<T>(): EntityDialogAtoms<T> {
  const dialogStateAtom = atom<DialogFlags>(closedFlags());
  const selectedItemAtom = atom<T | null>(null);
  const open = (flag: string) =>
    atom(null, (_get, set, item: T) => {
      set(dialogStateAtom, { ...closedFlags(), [flag]: true });
      set(selectedItemAtom, item);
    });
  return {
    dialogStateAtom,
    selectedItemAtom,
    openCreateDialogAtom: atom(null, (_get, set) => {
      set(dialogStateAtom, { ...closedFlags(), create: true });
      set(selectedItemAtom, null);
    }),
    openViewDialogAtom: open("view"),
    openEditDialogAtom: open("edit"),
    openDeleteDialogAtom: open("delete"),
    openCustomDialogAtom: atom(null, (_get, set, { dialogType, item }: { dialogType: string; item?: T | null }) => {
      set(dialogStateAtom, { ...closedFlags(), [dialogType]: true });
      set(selectedItemAtom, item ?? null);
    }),
    closeAllDialogsAtom: atom(null, (_get, set) => {
      set(dialogStateAtom, closedFlags());
      set(selectedItemAtom, null);
    }),
  };
}

/** Which dialog of a record kind is open, and for which record. */
export function createEntityDialogAtoms<T>(entityKey: string): EntityDialogAtoms<T> {
  let atoms = registry.get(entityKey);
  if (!atoms) {
    atoms = makeAtoms<unknown>();
    registry.set(entityKey, atoms);
  }
  return atoms as EntityDialogAtoms<T>;
}
