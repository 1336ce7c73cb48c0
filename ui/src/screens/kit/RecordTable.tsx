// The card that holds a record list: title row, the three bodies (empty,
// loading, rows), sorting on the loaded rows and the end-of-list marker that
// asks for the next page. A long list draws only the rows in view (and a few
// around them); spacer rows keep the scroll height of the whole list. The columns keep the widths
// their headers give (fixed table layout), so rows scrolling in never move them, and the
// scrolling area holds the keyboard focus, so the keys scroll it wherever the user clicked.
import {
  flexRender,
  getCoreRowModel,
  getSortedRowModel,
  useReactTable,
  type Column,
  type ColumnDef,
  type Row,
  type SortingState,
} from "@tanstack/react-table";
import { useVirtualizer } from "@tanstack/react-virtual";
import { AlertCircleIcon, ChevronDownIcon, ChevronUpIcon, Loader2Icon, RotateCcwIcon, type LucideIcon } from "lucide-react";
import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { CallFailure } from "@/data/rpcError";
import { Button } from "@/kit/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/kit/card";
import { cn } from "@/kit/cn";
import { TableBody, TableCell, TableHead, TableHeader, TableRow } from "@/kit/table";
import { useInfiniteScroll } from "@/lib/useInfiniteScroll";
import { columnsShown, layoutColumns, type ColumnSize } from "./columnLayout";
import { carriedMessage, UNEXPECTED_ERROR } from "./errors";
import { compareCells } from "./sorting";

declare module "@tanstack/react-table" {
  interface ColumnMeta<TData, TValue> extends ColumnSize {
    /** Classes of the column's header and cells (padding, alignment); widths come from `width`/`grow`. */
    className?: string;
    /** Keeps the generic parameters in use. */
    readonly _row?: [TData, TValue];
  }
}

/** The id the table gives a column: its own, or the key of the member it shows. */
function columnId<T>(column: ColumnDef<T, unknown>): string {
  return column.id ?? String((column as { accessorKey?: unknown }).accessorKey ?? "");
}

/** The button of a sortable column header, with the chevron of its direction. */
export function SortHeader<T>({ column, title }: { column: Column<T, unknown>; title: string }) {
  const sorted = column.getIsSorted();
  return (
    <button
      type="button"
      // Its padding reaches into the cell's own on both sides: the title has the column's width.
      className="hover:text-foreground -mx-1 inline-flex max-w-[calc(100%+0.5rem)] items-center gap-1 rounded px-1 font-medium"
      onClick={column.getToggleSortingHandler()}
      aria-sort={sorted === "asc" ? "ascending" : sorted === "desc" ? "descending" : "none"}
    >
      <span className="line-clamp-2 text-left">{title}</span>
      {sorted === "asc" && <ChevronUpIcon className="size-3 shrink-0" aria-label="sorted ascending" />}
      {sorted === "desc" && <ChevronDownIcon className="size-3 shrink-0" aria-label="sorted descending" />}
    </button>
  );
}

/** A header for `columnDef.header` that sorts its column. */
export function sortable(title: string) {
  function Header<T>({ column }: { column: Column<T, unknown> }) {
    return <SortHeader column={column} title={title} />;
  }
  return Header;
}

export interface EmptyState {
  icon: LucideIcon;
  title: string;
  text: string;
}

/** What a table of an endless list is told about its paging. */
export interface ListPaging {
  isFetchingNextPage?: boolean;
  hasNextPage?: boolean;
  onLoadMore?: () => void;
  /** Why the last further page could not be loaded; the rows loaded before stay. */
  nextPageError?: CallFailure | null;
  /** Asks for that page again (the table's "Retry" button). */
  onRetry?: () => void;
}

export interface RecordTableProps<T> {
  title: string;
  description: string;
  /** Shown at the right of the card header (an add button, filters). */
  headerAction?: ReactNode;
  /** A full-width row under the title (a filter bar too wide to sit beside it). */
  toolbar?: ReactNode;
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  columns: ColumnDef<T, any>[];
  rows: T[];
  getRowId: (row: T) => string;
  isFetching: boolean;
  isFetchingNextPage?: boolean;
  hasNextPage?: boolean;
  onLoadMore?: () => void;
  /**
   * Why the last further page could not be loaded: the last row says so, with a "Retry" button
   * calling `onRetry`, and the end marker waits for it instead of asking again by itself.
   */
  nextPageError?: CallFailure | null;
  onRetry?: () => void;
  empty: EmptyState;
  /** The text of the last row while the next page loads ("Loading more products..."). */
  loadingMoreText: string;
  /** Shown in a last row once the list has no further page ("End of policies"); none when absent. */
  endOfListText?: string;
  /**
   * What is watched to load the next page: an empty 1rem block after the table, or the
   * third row from the end of the displayed rows.
   */
  sentinel?: "after-table" | "third-last-row";
}

/** From this many displayed rows on, only the rows in view are drawn. */
export const WINDOWED_FROM = 100;
/** The height a row is taken to have until it is drawn and measured. */
const ROW_ESTIMATE = 53;
/** Rows drawn beyond each edge of the view. */
const OVERSCAN = 5;
/** The sticky header row above the rows ("h-10"). */
const HEADER_HEIGHT = 40;

interface RecordRowProps<T> {
  row: Row<T>;
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  columns: ColumnDef<T, any>[];
  /** The ids of the columns shown, in order: a row draws again when the window leaves one out. */
  shownColumns: string;
  index: number;
  /** The end marker's ref, on the row that is the marker. */
  marker?: (element: Element | null) => void;
  /** The windowing's measuring ref, while only the rows in view are drawn. */
  measure?: (element: HTMLTableRowElement | null) => void;
  /** Takes the focus over when the row leaves the document while it holds it. */
  keepFocus: () => void;
}

/**
 * One body row. It draws again only when its record, the columns or its place change: a new
 * page or a sort leaves the rows already shown alone.
 */
function RecordRowView<T>({ row, index, marker, measure, keepFocus }: RecordRowProps<T>) {
  const drawn = useRef<HTMLTableRowElement | null>(null);
  const ref = useCallback(
    (element: HTMLTableRowElement | null) => {
      drawn.current = element;
      marker?.(element);
      measure?.(element);
    },
    [marker, measure],
  );
  // A row scrolled out of the drawn window is removed while it may hold the focus (its menu
  // button, say). The focus would fall to the body, where WebKit's keys scroll nothing: the
  // table's scrolling area takes it over first (this runs before the row leaves the document).
  useLayoutEffect(() => {
    const element = drawn.current;
    return () => {
      if (element?.contains(document.activeElement)) keepFocus();
    };
  }, [keepFocus]);
  return (
    <TableRow ref={ref} data-index={index}>
      {row.getVisibleCells().map((cell) => (
        <TableCell key={cell.id} className={cn("overflow-hidden px-1.5", cell.column.columnDef.meta?.className)}>
          {flexRender(cell.column.columnDef.cell, cell.getContext())}
        </TableCell>
      ))}
    </TableRow>
  );
}

const RecordRow = memo(
  RecordRowView,
  (a, b) =>
    a.row.original === b.row.original &&
    a.row.id === b.row.id &&
    a.columns === b.columns &&
    a.shownColumns === b.shownColumns &&
    a.index === b.index &&
    a.marker === b.marker &&
    a.measure === b.measure &&
    a.keepFocus === b.keepFocus,
) as typeof RecordRowView;

export function RecordTable<T>({
  title,
  description,
  headerAction,
  toolbar,
  columns,
  rows,
  getRowId,
  isFetching,
  isFetchingNextPage = false,
  hasNextPage = false,
  onLoadMore,
  nextPageError = null,
  onRetry,
  empty,
  loadingMoreText,
  endOfListText,
  sentinel = "after-table",
}: RecordTableProps<T>) {
  const [sorting, setSorting] = useState<SortingState>([]);
  const scrollRef = useRef<HTMLDivElement>(null);
  // The width the columns share: measured once the rows are there and again only when the
  // window (or the sidebar) changes it, so rows scrolling in never move a column.
  const [available, setAvailable] = useState<number | null>(null);
  const hasRows = rows.length > 0;
  useLayoutEffect(() => {
    const el = scrollRef.current;
    if (!hasRows || !el) return;
    const measure = () => {
      const style = getComputedStyle(el);
      const width = el.clientWidth - parseFloat(style.paddingLeft || "0") - parseFloat(style.paddingRight || "0");
      if (width > 0) setAvailable((old) => (old === width ? old : width));
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [hasRows]);
  const columnVisibility = useMemo(() => {
    const shown = columnsShown(
      columns.map((c) => c.meta ?? {}),
      available,
      parseFloat(getComputedStyle(document.documentElement).fontSize) || 16,
    );
    return Object.fromEntries(columns.flatMap((c, i) => (shown[i] ? [] : [[columnId(c), false]])));
  }, [columns, available]);
  const table = useReactTable({
    data: rows,
    columns,
    state: { sorting, columnVisibility },
    onSortingChange: setSorting,
    getRowId: (row) => getRowId(row),
    getCoreRowModel: getCoreRowModel(),
    getSortedRowModel: getSortedRowModel(),
    defaultColumn: { sortingFn: compareCells as never },
  });

  const failedNextPage = !!nextPageError && !isFetchingNextPage;
  const failureMessage = failedNextPage ? carriedMessage(nextPageError, UNEXPECTED_ERROR) : "";
  // After a failed page the marker stays quiet: asking again is the user's "Retry".
  const canLoadMore = !!onLoadMore && hasNextPage && !isFetchingNextPage && !nextPageError;
  // A new callback on every redraw rebuilds the observer, which reports at once: while the
  // marker stays in view each arriving page asks for the next.
  const setMarker = useInfiniteScroll(
    () => {
      if (canLoadMore) onLoadMore?.();
    },
    { enabled: canLoadMore, threshold: 0.1 },
  );

  const displayed = table.getRowModel().rows;
  const windowed = displayed.length >= WINDOWED_FROM;
  const keepFocus = useCallback(() => scrollRef.current?.focus({ preventScroll: true }), []);
  const virtualizer = useVirtualizer<HTMLDivElement, HTMLTableRowElement>({
    count: displayed.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_ESTIMATE,
    overscan: OVERSCAN,
    scrollMargin: HEADER_HEIGHT,
    getItemKey: (index) => displayed[index]?.id ?? index,
    // It follows the scrolling from the start, so that a list growing past the threshold keeps
    // its place instead of jumping back to the top.
    initialOffset: () => scrollRef.current?.scrollTop ?? 0,
  });

  // A row measured taller or shorter than estimated above the view would move the scroll
  // position to keep the view still; in WebKit that cancels a running keyboard scroll (End
  // stopped short of the end). The rows of a table are of one height, so the view stays put.
  virtualizer.shouldAdjustScrollPositionOnItemSizeChange = () => false;

  // The failure takes the loading row's place, a little taller: a reader waiting at the end
  // would find its message and "Retry" just below the view. One who scrolled away stays put.
  useLayoutEffect(() => {
    const el = scrollRef.current;
    if (!failedNextPage || !el) return;
    if (el.scrollHeight - el.scrollTop - el.clientHeight < 2 * ROW_ESTIMATE) el.scrollTop = el.scrollHeight;
  }, [failedNextPage]);

  const leafColumns = table.getVisibleLeafColumns();
  const shownColumns = leafColumns.map((column) => column.id).join(" ");
  const sizeKey = JSON.stringify(
    leafColumns.map(({ columnDef: { meta } }): ColumnSize => ({ width: meta?.width, grow: meta?.grow, minWidth: meta?.minWidth })),
  );
  const widths = useMemo(() => {
    if (available === null) return null;
    const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
    return layoutColumns(JSON.parse(sizeKey) as ColumnSize[], available, rem);
  }, [available, sizeKey]);
  const tableWidth = widths ? widths.reduce((sum, w) => sum + w, 0) : null;

  const markerIndex = sentinel === "third-last-row" && displayed.length >= 3 ? displayed.length - 3 : -1;
  const columnCount = table.getVisibleLeafColumns().length || columns.length;
  const showEnd = !!endOfListText && !hasNextPage && !isFetchingNextPage && !nextPageError && displayed.length > 0;
  const EmptyIcon = empty.icon;

  let shown: { row: Row<T>; index: number }[];
  let spaceAbove = 0;
  let spaceBelow = 0;
  const items = windowed ? virtualizer.getVirtualItems() : [];
  if (windowed && items.length > 0) {
    shown = items.map((item) => ({ row: displayed[item.index], index: item.index }));
    spaceAbove = items[0].start - HEADER_HEIGHT;
    spaceBelow = virtualizer.getTotalSize() - (items[items.length - 1].end - HEADER_HEIGHT);
  } else if (windowed) {
    // Before the scrolling area has a size: the first rows, as many as a window holds.
    shown = displayed.slice(0, 2 * OVERSCAN).map((row, index) => ({ row, index }));
    spaceBelow = (displayed.length - shown.length) * ROW_ESTIMATE;
  } else {
    shown = displayed.map((row, index) => ({ row, index }));
  }
  const spacer = (height: number, key: string) =>
    height > 0 && (
      <tr key={key} aria-hidden="true" data-slot="record-table-spacer">
        <td colSpan={columnCount} style={{ height, padding: 0 }} />
      </tr>
    );

  let body: ReactNode;
  if (rows.length === 0 && !isFetching) {
    body = (
      <div className="flex h-full flex-col items-center justify-center gap-2 p-8 text-center">
        <div className="bg-muted mb-2 flex size-12 items-center justify-center rounded-full">
          <EmptyIcon className="text-muted-foreground size-6" />
        </div>
        <h3 className="text-lg font-semibold">{empty.title}</h3>
        <p className="text-muted-foreground max-w-sm text-sm">{empty.text}</p>
      </div>
    );
  } else if (rows.length === 0) {
    body = <div className="p-8" />;
  } else {
    body = (
      // Focusable, so that a click on any row gives it the focus and the keys (arrows, Page Up/Down,
      // Home, End, Space) scroll it in every engine, also once that row is no longer drawn.
      <div
        ref={scrollRef}
        tabIndex={0}
        data-slot="record-table-scroll"
        className="focus-visible:ring-ring/50 h-full overflow-auto px-4 outline-none lg:px-6 focus-visible:ring-[3px] focus-visible:ring-inset"
      >
        <table
          data-slot="table"
          className="w-full table-fixed caption-bottom text-sm"
          style={tableWidth !== null ? { width: tableWidth, minWidth: "100%" } : undefined}
        >
          {widths && (
            <colgroup>
              {widths.map((width, index) => (
                <col key={leafColumns[index]?.id ?? index} style={{ width }} />
              ))}
            </colgroup>
          )}
          <TableHeader className="bg-background sticky top-0 z-10">
            {table.getHeaderGroups().map((group) => (
              <TableRow key={group.id} className="hover:bg-transparent">
                {group.headers.map((header) => (
                  // A header longer than its column (a narrow window) takes a second line; it is cut
                  // beyond that, never laid over the next one.
                  <TableHead
                    key={header.id}
                    className={cn(
                      "overflow-hidden px-1.5 leading-tight text-ellipsis whitespace-normal",
                      header.column.columnDef.meta?.className,
                    )}
                    // Before the table is measured, the asked-for widths (the names share the rest).
                    style={
                      !widths && header.column.columnDef.meta?.width !== undefined
                        ? { width: `${header.column.columnDef.meta.width}rem` }
                        : undefined
                    }
                  >
                    {header.isPlaceholder ? null : flexRender(header.column.columnDef.header, header.getContext())}
                  </TableHead>
                ))}
              </TableRow>
            ))}
          </TableHeader>
          <TableBody>
            {spacer(spaceAbove, "space-above")}
            {shown.map(({ row, index }) => (
              <RecordRow
                key={row.id}
                row={row}
                columns={columns}
                shownColumns={shownColumns}
                index={index}
                marker={index === markerIndex ? setMarker : undefined}
                measure={windowed ? virtualizer.measureElement : undefined}
                keepFocus={keepFocus}
              />
            ))}
            {spacer(spaceBelow, "space-below")}
            {isFetchingNextPage && (
              <TableRow className="hover:bg-transparent">
                <TableCell colSpan={columnCount} className="text-muted-foreground py-4 text-center">
                  <span className="inline-flex items-center gap-2">
                    <Loader2Icon className="size-4 animate-spin text-blue-600" />
                    {loadingMoreText}
                  </span>
                </TableCell>
              </TableRow>
            )}
            {failedNextPage && (
              <TableRow className="hover:bg-transparent" data-slot="next-page-error">
                <TableCell colSpan={columnCount} className="py-3 whitespace-normal">
                  <div className="flex items-center justify-center gap-3 text-sm">
                    <AlertCircleIcon className="text-destructive size-4 shrink-0" />
                    {/* A long message from the service is cut at two lines; the whole on hover. */}
                    <p className="line-clamp-2 min-w-0 break-words" title={failureMessage}>
                      <span className="font-medium">More could not be loaded: </span>
                      <span className="text-muted-foreground">{failureMessage}</span>
                    </p>
                    {onRetry && (
                      <Button type="button" variant="outline" size="sm" className="shrink-0" onClick={onRetry}>
                        <RotateCcwIcon />
                        Retry
                      </Button>
                    )}
                  </div>
                </TableCell>
              </TableRow>
            )}
            {showEnd && (
              <TableRow className="hover:bg-transparent">
                <TableCell colSpan={columnCount} className="text-muted-foreground py-4 text-center text-sm">
                  {endOfListText}
                </TableCell>
              </TableRow>
            )}
          </TableBody>
        </table>
        {sentinel === "after-table" && onLoadMore && hasNextPage && !nextPageError && (
          <div ref={setMarker} data-slot="end-marker" className="h-4" />
        )}
      </div>
    );
  }

  return (
    // A little less padding than a free-standing card, less again in a narrow window: there every
    // line and column given to the frame is room taken from the rows.
    <Card className="flex h-full min-h-0 flex-col gap-4 overflow-hidden py-5">
      <CardHeader className="flex flex-col gap-3 px-4 lg:px-6">
        <div className="flex w-full flex-row items-start justify-between gap-4">
          <div className="flex min-w-0 flex-col gap-1.5">
            <CardTitle className="flex items-center gap-2">
              {title}
              {isFetching && <Loader2Icon className="size-4 animate-spin text-blue-600" aria-label="Loading" />}
            </CardTitle>
            <CardDescription>{description}</CardDescription>
          </div>
          {headerAction && <div className="flex shrink-0 items-center gap-2">{headerAction}</div>}
        </div>
        {toolbar && <div className="w-full min-w-0">{toolbar}</div>}
      </CardHeader>
      <CardContent className={cn("min-h-0 flex-1 p-0")}>{body}</CardContent>
    </Card>
  );
}
