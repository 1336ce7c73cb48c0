import type { Row, SortingFn } from "@tanstack/react-table";

/**
 * Orders two cell values: texts alphabetically, numbers and flags by value,
 * and a missing value above every present one (an unset limit is unlimited).
 */
export function compareValues(a: unknown, b: unknown): number {
  const aMissing = a === null || a === undefined;
  const bMissing = b === null || b === undefined;
  if (aMissing || bMissing) return aMissing === bMissing ? 0 : aMissing ? 1 : -1;
  if (typeof a === "string" && typeof b === "string") return a.localeCompare(b);
  if (typeof a === "string") return 1;
  if (typeof b === "string") return -1;
  const x = a as number;
  const y = b as number;
  return x < y ? -1 : x > y ? 1 : 0;
}

export const compareCells: SortingFn<unknown> = <T,>(a: Row<T>, b: Row<T>, columnId: string) =>
  compareValues(a.getValue(columnId), b.getValue(columnId));
