import { useAtomValue, useSetAtom } from "jotai";
import { useCallback } from "react";
import type { EntityDialogAtoms } from "@/lib/entityDialogAtoms";

/**
 * A kind's dialog flags, its selected record and the actions bound as handlers. Each kind's
 * `use<Kind>Dialogs` renames these for its screen.
 */
export function useDialogs<T>(atoms: EntityDialogAtoms<T>) {
  const dialogState = useAtomValue(atoms.dialogStateAtom);
  const selected = useAtomValue(atoms.selectedItemAtom);
  const openCreate = useSetAtom(atoms.openCreateDialogAtom);
  const openView = useSetAtom(atoms.openViewDialogAtom);
  const openEdit = useSetAtom(atoms.openEditDialogAtom);
  const openDelete = useSetAtom(atoms.openDeleteDialogAtom);
  const openCustomAtom = useSetAtom(atoms.openCustomDialogAtom);
  const closeAll = useSetAtom(atoms.closeAllDialogsAtom);
  const openCustom = useCallback(
    (dialogType: string, item?: T | null) => openCustomAtom({ dialogType, item }),
    [openCustomAtom],
  );
  /** An open-change handler for a dialog: closing it closes all and clears the selection. */
  const onOpenChange = useCallback(
    (open: boolean) => {
      if (!open) closeAll();
    },
    [closeAll],
  );
  return { dialogState, selected, openCreate, openView, openEdit, openDelete, openCustom, closeAll, onOpenChange };
}
