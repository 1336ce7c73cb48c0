// The card that holds a record list: title row, the three bodies (empty,
// loading, rows), sorting on the loaded rows and the end-of-list marker that
// asks for the next page.
import {
  flexRender,
  getCoreRowModel,
  getSortedRowModel,
  useReactTable,
  type Column,
  type ColumnDef,
  type SortingState,
} from "@tanstack/react-table";
import { ChevronDownIcon, ChevronUpIcon, Loader2Icon, type LucideIcon } from "lucide-react";
import { useState, type ReactNode } from "react";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/kit/card";
import { cn } from "@/kit/cn";
import { TableBody, TableCell, TableHead, TableHeader, TableRow } from "@/kit/table";
import { useInfiniteScroll } from "@/lib/useInfiniteScroll";
import { compareCells } from "./sorting";

declare module "@tanstack/react-table" {
  interface ColumnMeta<TData, TValue> {
    /** Classes of the column's header and cells (a fixed width, say). */
    className?: string;
    /** Keeps the generic parameters in use. */
    readonly _row?: [TData, TValue];
  }
}

/** The button of a sortable column header, with the chevron of its direction. */
export function SortHeader<T>({ column, title }: { column: Column<T, unknown>; title: string }) {
  const sorted = column.getIsSorted();
  return (
    <button
      type="button"
      className="hover:text-foreground -ml-1 inline-flex items-center gap-1 rounded px-1 font-medium"
      onClick={column.getToggleSortingHandler()}
      aria-sort={sorted === "asc" ? "ascending" : sorted === "desc" ? "descending" : "none"}
    >
      {title}
      {sorted === "asc" && <ChevronUpIcon className="size-3" aria-label="sorted ascending" />}
      {sorted === "desc" && <ChevronDownIcon className="size-3" aria-label="sorted descending" />}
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

export interface RecordTableProps<T> {
  title: string;
  description: string;
  /** Shown at the right of the card header (an add button, filters). */
  headerAction?: ReactNode;
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  columns: ColumnDef<T, any>[];
  rows: T[];
  getRowId: (row: T) => string;
  isFetching: boolean;
  isFetchingNextPage?: boolean;
  hasNextPage?: boolean;
  onLoadMore?: () => void;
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

export function RecordTable<T>({
  title,
  description,
  headerAction,
  columns,
  rows,
  getRowId,
  isFetching,
  isFetchingNextPage = false,
  hasNextPage = false,
  onLoadMore,
  empty,
  loadingMoreText,
  endOfListText,
  sentinel = "after-table",
}: RecordTableProps<T>) {
  const [sorting, setSorting] = useState<SortingState>([]);
  const table = useReactTable({
    data: rows,
    columns,
    state: { sorting },
    onSortingChange: setSorting,
    getRowId: (row) => getRowId(row),
    getCoreRowModel: getCoreRowModel(),
    getSortedRowModel: getSortedRowModel(),
    defaultColumn: { sortingFn: compareCells as never },
  });

  const canLoadMore = !!onLoadMore && hasNextPage && !isFetchingNextPage;
  // A new callback on every redraw rebuilds the observer, which reports at once: while the
  // marker stays in view each arriving page asks for the next.
  const setMarker = useInfiniteScroll(
    () => {
      if (canLoadMore) onLoadMore?.();
    },
    { enabled: canLoadMore, threshold: 0.1 },
  );

  const displayed = table.getRowModel().rows;
  const markerIndex = sentinel === "third-last-row" && displayed.length >= 3 ? displayed.length - 3 : -1;
  const columnCount = table.getVisibleLeafColumns().length || columns.length;
  const showEnd = !!endOfListText && !hasNextPage && !isFetchingNextPage && displayed.length > 0;
  const EmptyIcon = empty.icon;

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
      <div data-slot="record-table-scroll" className="h-full overflow-auto px-6">
        <table data-slot="table" className="w-full caption-bottom text-sm">
          <TableHeader className="bg-background sticky top-0 z-10">
            {table.getHeaderGroups().map((group) => (
              <TableRow key={group.id} className="hover:bg-transparent">
                {group.headers.map((header) => (
                  <TableHead key={header.id} className={header.column.columnDef.meta?.className}>
                    {header.isPlaceholder ? null : flexRender(header.column.columnDef.header, header.getContext())}
                  </TableHead>
                ))}
              </TableRow>
            ))}
          </TableHeader>
          <TableBody>
            {displayed.map((row, index) => (
              <TableRow key={row.id} ref={index === markerIndex ? setMarker : undefined}>
                {row.getVisibleCells().map((cell) => (
                  <TableCell key={cell.id} className={cell.column.columnDef.meta?.className}>
                    {flexRender(cell.column.columnDef.cell, cell.getContext())}
                  </TableCell>
                ))}
              </TableRow>
            ))}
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
            {showEnd && (
              <TableRow className="hover:bg-transparent">
                <TableCell colSpan={columnCount} className="text-muted-foreground py-4 text-center text-sm">
                  {endOfListText}
                </TableCell>
              </TableRow>
            )}
          </TableBody>
        </table>
        {sentinel === "after-table" && onLoadMore && hasNextPage && (
          <div ref={setMarker} data-slot="end-marker" className="h-4" />
        )}
      </div>
    );
  }

  return (
    <Card className="flex h-full min-h-0 flex-col gap-4 overflow-hidden">
      <CardHeader className="flex flex-row items-start justify-between gap-4">
        <div className="flex flex-col gap-1.5">
          <CardTitle className="flex items-center gap-2">
            {title}
            {isFetching && <Loader2Icon className="size-4 animate-spin text-blue-600" aria-label="Loading" />}
          </CardTitle>
          <CardDescription>{description}</CardDescription>
        </div>
        {headerAction && <div className="flex items-center gap-2">{headerAction}</div>}
      </CardHeader>
      <CardContent className={cn("min-h-0 flex-1 p-0")}>{body}</CardContent>
    </Card>
  );
}
