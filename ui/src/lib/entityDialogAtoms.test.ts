import { createStore } from "jotai";
import { describe, expect, it } from "vitest";
import { createEntityDialogAtoms } from "./entityDialogAtoms";

interface Row {
  id: string;
}

const closed = { create: false, view: false, edit: false, delete: false };

describe("createEntityDialogAtoms", () => {
  it("opens one dialog at a time and replaces the selected record", () => {
    const store = createStore();
    const atoms = createEntityDialogAtoms<Row>("test-rows");
    store.set(atoms.openViewDialogAtom, { id: "a" });
    expect(store.get(atoms.dialogStateAtom)).toEqual({ ...closed, view: true });
    store.set(atoms.openEditDialogAtom, { id: "b" });
    expect(store.get(atoms.dialogStateAtom)).toEqual({ ...closed, edit: true });
    expect(store.get(atoms.selectedItemAtom)).toEqual({ id: "b" });
    store.set(atoms.openCreateDialogAtom);
    expect(store.get(atoms.dialogStateAtom)).toEqual({ ...closed, create: true });
    expect(store.get(atoms.selectedItemAtom)).toBeNull();
    store.set(atoms.openDeleteDialogAtom, { id: "c" });
    expect(store.get(atoms.dialogStateAtom)).toEqual({ ...closed, delete: true });
  });

  it("adds a custom flag while open and drops it when all close", () => {
    const store = createStore();
    const atoms = createEntityDialogAtoms<Row>("test-custom");
    store.set(atoms.openViewDialogAtom, { id: "a" });
    store.set(atoms.openCustomDialogAtom, { dialogType: "revoke", item: { id: "b" } });
    expect(store.get(atoms.dialogStateAtom)).toEqual({ ...closed, revoke: true });
    expect(store.get(atoms.selectedItemAtom)).toEqual({ id: "b" });
    store.set(atoms.openCustomDialogAtom, { dialogType: "ban" });
    expect(store.get(atoms.dialogStateAtom)).toEqual({ ...closed, ban: true });
    expect(store.get(atoms.selectedItemAtom)).toBeNull();
    store.set(atoms.closeAllDialogsAtom);
    expect(store.get(atoms.dialogStateAtom)).toStrictEqual(closed);
    expect(store.get(atoms.selectedItemAtom)).toBeNull();
  });

  it("shares one state per key and keeps keys apart", () => {
    const store = createStore();
    const licences = createEntityDialogAtoms<Row>("test-licenses");
    const again = createEntityDialogAtoms<Row>("test-licenses");
    const machines = createEntityDialogAtoms<Row>("test-machines");
    store.set(licences.openEditDialogAtom, { id: "l1" });
    expect(store.get(again.dialogStateAtom).edit).toBe(true);
    expect(store.get(again.selectedItemAtom)).toEqual({ id: "l1" });
    expect(store.get(machines.dialogStateAtom)).toEqual(closed);
    expect(store.get(machines.selectedItemAtom)).toBeNull();
  });
});
