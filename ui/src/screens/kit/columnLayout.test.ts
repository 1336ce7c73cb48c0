import { describe, expect, it } from "vitest";
import { columnsShown, layoutColumns, type ColumnSize } from "./columnLayout";

// rem = 10 keeps the sums easy to read: width 8 asks for 80px.
const layout = (columns: ColumnSize[], available: number) => layoutColumns(columns, available, 10);
const sum = (widths: number[]) => widths.reduce((a, b) => a + b, 0);

describe("column widths", () => {
  // A licence-like table: a name, a badge, two sharing texts, a date and the row menu.
  const table: ColumnSize[] = [
    { grow: 2, minWidth: 6 },
    { width: 8, minWidth: 5 },
    { minWidth: 4 },
    { width: 7, minWidth: 6 },
    { width: 3 },
  ];

  it.each<[string, ColumnSize[], number, number[]]>([
    ["a wide table gives the asked-for widths and shares the rest by weight", table, 600, [280, 80, 140, 70, 30]],
    ["a narrower one shares less, the asked-for widths kept", table, 400, [147, 80, 73, 70, 30]],
    // 180 asked + 100 least shared = 280 > 250: the badge gives 23 of its 30 and the date 8 of its 10.
    ["too narrow: the asked-for widths give way in proportion to what they can give", table, 250, [61, 57, 40, 62, 30]],
    ["below every least width the table grows and scrolls sideways", table, 150, [60, 50, 40, 60, 30]],
    ["a sharing column takes 5rem at least; an asked-for width without a least never gives way", [{ width: 10 }, {}], 120, [100, 50]],
    ["only asked-for widths: each as asked", [{ width: 10 }, { width: 5 }], 400, [100, 50]],
  ])("%s", (_, columns, available, widths) => {
    expect(layout(columns, available)).toEqual(widths);
  });

  it.each([250, 333, 517, 1001])("uses exactly the %ipx there are whenever the least widths fit", (available) => {
    expect(sum(layout(table, available))).toBe(available);
  });

  it("never gives a column less than its least width", () => {
    for (let available = 100; available < 700; available += 7) {
      const widths = layout(table, available);
      table.forEach((column, i) => expect(widths[i]).toBeGreaterThanOrEqual(10 * (column.minWidth ?? column.width ?? 5)));
    }
  });
});

describe("columns left out of a narrow table", () => {
  const table: ColumnSize[] = [{ minWidth: 5 }, { width: 8, dropBelow: 48 }, { width: 3 }];
  it.each<[string, number | null, boolean[]]>([
    ["before the table is measured every column shows", null, [true, true, true]],
    ["at the width asked, the column shows", 480, [true, true, true]],
    ["a pixel narrower, it is left out", 479, [true, false, true]],
    ["the smallest window", 100, [true, false, true]],
  ])("%s", (_, available, shown) => {
    expect(columnsShown(table, available, 10)).toEqual(shown);
  });
});
