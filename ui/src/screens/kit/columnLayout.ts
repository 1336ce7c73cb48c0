// The widths of a record table's columns. A column that holds something of a known size (a
// status badge, a date, a count, the row menu) asks for the room that takes; the columns of
// names and e-mails share what is left by their weights. When the window is too narrow for
// everything, the asked-for widths give way down to each column's least width (what its header
// needs) before the names do; only below the sum of the least widths does the table scroll
// sideways. Text that no longer fits is cut with an ellipsis in its cell.

export interface ColumnSize {
  /** The room (rem) what the column holds takes; the column shares nothing when given. */
  width?: number;
  /** The share of what is left (1 unless given), for a column without `width`. */
  grow?: number;
  /** The least width (rem): for a column with `width`, what it gives way down to. */
  minWidth?: number;
  /**
   * The table width (rem) below which the column is left out: one whose text could show only a
   * few letters there, and whose room the names need more (what it shows is in the details).
   */
  dropBelow?: number;
}

/** Which columns a table `available` pixels wide shows (all of them before it is measured). */
export function columnsShown(columns: readonly ColumnSize[], available: number | null, rem = 16): boolean[] {
  return columns.map((c) => available === null || c.dropBelow === undefined || available >= c.dropBelow * rem);
}

/** The least width of a sharing column that gives none of its own. */
export const DEFAULT_MIN_REM = 5;

/**
 * The widths in pixels of the columns, in order, for a table `available` pixels wide. The sum
 * is `available` unless the least widths add up to more.
 */
export function layoutColumns(columns: readonly ColumnSize[], available: number, rem = 16): number[] {
  const px = (value: number) => Math.round(value * rem);
  const widths = columns.map((c) => (c.width !== undefined ? px(c.width) : 0));
  const sharing = columns.flatMap((c, i) => (c.width === undefined ? [i] : []));
  const leastShared = sharing.reduce((sum, i) => sum + px(columns[i].minWidth ?? DEFAULT_MIN_REM), 0);
  const asked = widths.reduce((sum, w) => sum + w, 0);

  // Too narrow for every asked-for width beside the names' least: the asked-for widths give
  // way, each in proportion to what it can give, down to their least widths.
  const over = asked + leastShared - available;
  if (over > 0) {
    const slack = columns.map((c, i) => (c.width !== undefined ? Math.max(0, widths[i] - px(c.minWidth ?? c.width)) : 0));
    const totalSlack = slack.reduce((sum, s) => sum + s, 0);
    const give = Math.min(over, totalSlack);
    if (totalSlack > 0) for (let i = 0; i < widths.length; i += 1) widths[i] -= Math.round((slack[i] * give) / totalSlack);
  }

  // The names share what is left by weight; one whose share is below its least takes that.
  let rest = available - widths.reduce((sum, w) => sum + w, 0);
  const open = new Set(sharing);
  for (;;) {
    const weight = [...open].reduce((sum, i) => sum + (columns[i].grow ?? 1), 0);
    const short = [...open].filter((i) => (rest * (columns[i].grow ?? 1)) / weight < px(columns[i].minWidth ?? DEFAULT_MIN_REM));
    if (short.length === 0) {
      let left = rest;
      for (const i of open) {
        widths[i] = Math.floor((rest * (columns[i].grow ?? 1)) / weight);
        left -= widths[i];
      }
      // The pixels lost to rounding go to the first sharing column.
      if (open.size > 0) widths[[...open][0]] += Math.max(0, left);
      break;
    }
    for (const i of short) {
      widths[i] = px(columns[i].minWidth ?? DEFAULT_MIN_REM);
      rest -= widths[i];
      open.delete(i);
    }
    if (open.size === 0) break;
  }
  return widths;
}
