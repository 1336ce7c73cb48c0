import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ColumnDef } from "@tanstack/react-table";
import { PackageIcon } from "lucide-react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RpcError } from "@/data/rpcError";
import { fakeIntersectionObservers } from "@/test/screens";
import { RecordTable, sortable, WINDOWED_FROM, type RecordTableProps } from "./RecordTable";

type Row = { id: string; name: string; duration: number | null };
const columns: ColumnDef<Row, unknown>[] = [
  { accessorKey: "name", header: sortable("Name") },
  { accessorKey: "duration", header: sortable("Duration"), cell: ({ row }) => String(row.original.duration) },
  { id: "actions", header: "", enableSorting: false, cell: () => "menu" },
];
const rows: Row[] = [
  { id: "1", name: "Beta", duration: 10 },
  { id: "2", name: "alpha", duration: null },
  { id: "3", name: "Gamma", duration: 30 },
  { id: "4", name: "Beta", duration: 20 },
];

function renderTable(props: Partial<RecordTableProps<Row>> = {}) {
  return render(
    <RecordTable<Row>
      title="All Things"
      description="Manage things"
      columns={columns}
      rows={rows}
      getRowId={(r) => r.id}
      isFetching={false}
      empty={{ icon: PackageIcon, title: "No things found", text: "Create one." }}
      loadingMoreText="Loading more things..."
      {...props}
    />,
  );
}

const order = () =>
  screen
    .getAllByRole("row")
    .slice(1)
    .map((r) => within(r).queryAllByRole("cell")[0]?.textContent + "/" + within(r).queryAllByRole("cell")[1]?.textContent);

afterEach(() => vi.unstubAllGlobals());

describe("table card", () => {
  it("sorts text ascending first, then descending, then not at all", async () => {
    const user = userEvent.setup();
    renderTable();
    const name = screen.getByRole("button", { name: "Name" });
    await user.click(name);
    expect(order()).toEqual(["alpha/null", "Beta/10", "Beta/20", "Gamma/30"]);
    expect(name).toHaveAttribute("aria-sort", "ascending");
    await user.click(name);
    expect(order()).toEqual(["Gamma/30", "Beta/10", "Beta/20", "alpha/null"]);
    await user.click(name);
    expect(order()).toEqual(["Beta/10", "alpha/null", "Gamma/30", "Beta/20"]);
    expect(name).toHaveAttribute("aria-sort", "none");
  });

  it("sorts a number column descending first, by keyboard too", async () => {
    const user = userEvent.setup();
    renderTable();
    screen.getByRole("button", { name: "Duration" }).focus();
    await user.keyboard("{Enter}");
    // A missing value (an unlimited duration) counts as the largest.
    expect(order().map((o) => o.split("/")[1])).toEqual(["null", "30", "20", "10"]);
    await user.keyboard(" ");
    expect(order().map((o) => o.split("/")[1])).toEqual(["10", "20", "30", "null"]);
  });

  it("replaces the sort on a plain click and adds a key with Shift", async () => {
    const user = userEvent.setup();
    renderTable();
    await user.click(screen.getByRole("button", { name: "Name" }));
    await user.click(screen.getByRole("button", { name: "Duration" }));
    expect(order()).toEqual(["alpha/null", "Gamma/30", "Beta/20", "Beta/10"]);
    await user.click(screen.getByRole("button", { name: "Name" }));
    await user.keyboard("{Shift>}");
    await user.click(screen.getByRole("button", { name: "Duration" }));
    await user.keyboard("{/Shift}");
    expect(order()).toEqual(["alpha/null", "Beta/20", "Beta/10", "Gamma/30"]);
  });

  it("shows the empty state only when nothing is fetching", () => {
    const { rerender } = renderTable({ rows: [] });
    expect(screen.getByText("No things found")).toBeInTheDocument();
    rerender(
      <RecordTable<Row>
        title="All Things"
        description="Manage things"
        columns={columns}
        rows={[]}
        getRowId={(r) => r.id}
        isFetching
        empty={{ icon: PackageIcon, title: "No things found", text: "Create one." }}
        loadingMoreText="Loading more things..."
      />,
    );
    expect(screen.queryByText("No things found")).toBeNull();
  });

  it("watches a block after the table and loads more when it comes into view", () => {
    const io = fakeIntersectionObservers();
    const onLoadMore = vi.fn();
    const { container, rerender } = renderTable({ hasNextPage: true, onLoadMore });
    const marker = container.querySelector("[data-slot=end-marker]");
    expect(io.watched()).toEqual([marker]);
    io.reveal();
    expect(onLoadMore).toHaveBeenCalledOnce();
    rerender(
      <RecordTable<Row>
        title="All Things"
        description="Manage things"
        columns={columns}
        rows={rows}
        getRowId={(r) => r.id}
        isFetching
        isFetchingNextPage
        hasNextPage
        onLoadMore={onLoadMore}
        empty={{ icon: PackageIcon, title: "No things found", text: "Create one." }}
        loadingMoreText="Loading more things..."
      />,
    );
    expect(io.watched()).toEqual([]);
    expect(screen.getByText("Loading more things...").closest("td")).toHaveAttribute("colspan", "3");
  });

  it("renders no marker once the list has no next page", () => {
    const io = fakeIntersectionObservers();
    const { container } = renderTable({ hasNextPage: false, onLoadMore: vi.fn() });
    expect(container.querySelector("[data-slot=end-marker]")).toBeNull();
    expect(io.watched()).toEqual([]);
  });

  it("can watch the third row from the end and say where the list ends", () => {
    const io = fakeIntersectionObservers();
    const onLoadMore = vi.fn();
    const { rerender } = renderTable({ hasNextPage: true, onLoadMore, sentinel: "third-last-row", endOfListText: "End" });
    expect(io.watched().map((e) => e.textContent)).toEqual(["alphanullmenu"]);
    expect(screen.queryByText("End")).toBeNull();
    io.reveal();
    expect(onLoadMore).toHaveBeenCalledOnce();
    rerender(
      <RecordTable<Row>
        title="All Things"
        description="Manage things"
        columns={columns}
        rows={rows}
        getRowId={(r) => r.id}
        isFetching={false}
        hasNextPage={false}
        onLoadMore={onLoadMore}
        sentinel="third-last-row"
        endOfListText="End"
        empty={{ icon: PackageIcon, title: "No things found", text: "Create one." }}
        loadingMoreText="Loading more things..."
      />,
    );
    expect(screen.getByText("End")).toBeInTheDocument();
  });

  it("keeps the drawn rows of the list when a page is added", () => {
    const page = (from: number) =>
      Array.from({ length: 20 }, (_, i) => ({ id: String(from + i), name: `Row ${from + i}`, duration: i }));
    const first = [...page(0), ...page(20)];
    const { rerender } = renderTable({ rows: first });
    const drawn = screen.getByText("Row 1").closest("tr");
    rerender(
      <RecordTable<Row>
        title="All Things"
        description="Manage things"
        columns={columns}
        rows={[...first, ...page(40)]}
        getRowId={(r) => r.id}
        isFetching={false}
        empty={{ icon: PackageIcon, title: "No things found", text: "Create one." }}
        loadingMoreText="Loading more things..."
      />,
    );
    expect(screen.getByText("Row 59")).toBeInTheDocument();
    expect(screen.getByText("Row 1").closest("tr")).toBe(drawn);
  });

  it("draws only the rows in view of a long list, stands the rest in as space, and sorts every loaded row", async () => {
    const user = userEvent.setup();
    const many: Row[] = Array.from({ length: 2000 }, (_, i) => ({
      id: String(i),
      name: `Name ${String(i).padStart(4, "0")}`,
      duration: i,
    }));
    const { container } = renderTable({ rows: many });
    const drawn = () => container.querySelectorAll("tbody tr:not([data-slot=record-table-spacer])");
    expect(drawn().length).toBeGreaterThan(0);
    expect(drawn().length).toBeLessThan(WINDOWED_FROM);
    const below = container.querySelector<HTMLElement>("[data-slot=record-table-spacer] td");
    expect(parseFloat(below?.style.height ?? "0")).toBeGreaterThan(1000);
    expect(screen.queryByText("Name 1999")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Duration" }));
    expect(within(drawn()[0] as HTMLElement).getByText("Name 1999")).toBeInTheDocument();
  });

  it("keeps the focus in the table's scrolling area when the row holding it is no longer drawn", () => {
    const withButton: ColumnDef<Row, unknown>[] = [
      ...columns.slice(0, 2),
      { id: "actions", header: "", enableSorting: false, cell: ({ row }) => <button type="button">Menu {row.original.id}</button> },
    ];
    const { container, rerender } = renderTable({ columns: withButton });
    const scroller = container.querySelector<HTMLElement>("[data-slot=record-table-scroll]");
    // Focusable, so a click on any row hands it the focus and the keys scroll it.
    expect(scroller).toHaveAttribute("tabindex", "0");
    screen.getByRole("button", { name: "Menu 3" }).focus();
    rerender(
      <RecordTable<Row>
        title="All Things"
        description="Manage things"
        columns={withButton}
        rows={rows.filter((r) => r.id !== "3")}
        getRowId={(r) => r.id}
        isFetching={false}
        empty={{ icon: PackageIcon, title: "No things found", text: "Create one." }}
        loadingMoreText="Loading more things..."
      />,
    );
    expect(screen.queryByRole("button", { name: "Menu 3" })).toBeNull();
    expect(document.activeElement).toBe(scroller);
  });
});

describe("a further page that could not be loaded", () => {
  const long = "Failed to list licenses: " + "the service answered with a very long detail ".repeat(20);
  const failed = (failure: RpcError | Error, extra: Partial<RecordTableProps<Row>> = {}) =>
    ({ hasNextPage: true, onLoadMore: vi.fn(), nextPageError: failure, onRetry: vi.fn(), ...extra }) as const;

  it.each([
    ["after the table", "after-table", new RpcError(500, "Failed to list licenses: connection refused"), "connection refused"],
    ["on the third-last row", "third-last-row", new Error("Bridge closed"), "Bridge closed"],
  ] as const)(
    "keeps every row, says why in the last row with a Retry button, and watches no marker (%s)",
    async (_, sentinel, failure, shown) => {
      const io = fakeIntersectionObservers();
      const props = failed(failure, { sentinel, endOfListText: "End of things" });
      const { container } = renderTable(props);
      expect(order()).toHaveLength(rows.length + 1);
      const last = screen.getAllByRole("row").at(-1) as HTMLElement;
      expect(last).toHaveTextContent("More could not be loaded");
      expect(last).toHaveTextContent(shown);
      expect(within(last).getByRole("cell")).toHaveAttribute("colspan", "3");
      expect(io.watched()).toEqual([]);
      expect(container.querySelector("[data-slot=end-marker]")).toBeNull();
      expect(screen.queryByText("End of things")).toBeNull();
      await userEvent.click(within(last).getByRole("button", { name: "Retry" }));
      expect(props.onRetry).toHaveBeenCalledOnce();
      expect(props.onLoadMore).not.toHaveBeenCalled();
    },
  );

  it("shows a long message on at most two lines, the whole of it on hover", () => {
    renderTable(failed(new RpcError(502, long)));
    const text = screen.getByText(/More could not be loaded/).closest("p");
    expect(text).toHaveClass("line-clamp-2");
    expect(text).toHaveAttribute("title", long);
  });

  it("shows the loading row while the page is asked for again, and watches the marker once it came", () => {
    const io = fakeIntersectionObservers();
    const onLoadMore = vi.fn();
    const { rerender } = renderTable(failed(new Error("Bridge closed"), { onLoadMore }));
    const table = (extra: Partial<RecordTableProps<Row>>) => (
      <RecordTable<Row>
        title="All Things"
        description="Manage things"
        columns={columns}
        rows={rows}
        getRowId={(r) => r.id}
        isFetching
        hasNextPage
        onLoadMore={onLoadMore}
        empty={{ icon: PackageIcon, title: "No things found", text: "Create one." }}
        loadingMoreText="Loading more things..."
        {...extra}
      />
    );
    rerender(table({ isFetchingNextPage: true, nextPageError: new Error("Bridge closed") }));
    expect(screen.queryByText(/More could not be loaded/)).toBeNull();
    expect(screen.getByText("Loading more things...")).toBeInTheDocument();
    expect(io.watched()).toEqual([]);
    rerender(table({ isFetchingNextPage: false, nextPageError: null }));
    expect(screen.queryByRole("button", { name: "Retry" })).toBeNull();
    expect(io.watched()).toHaveLength(1);
    io.reveal();
    expect(onLoadMore).toHaveBeenCalledOnce();
  });
});

describe("column widths", () => {
  const sized: ColumnDef<Row, unknown>[] = [
    { accessorKey: "name", header: "Name", meta: { grow: 2 } },
    { id: "owner", header: "Owner", cell: () => "someone" },
    { accessorKey: "duration", header: "Duration", meta: { width: 8 } },
    { id: "actions", header: "", cell: () => "menu", meta: { width: 3 } },
  ];
  /** The scrolling area reports `width` pixels; every other element none. */
  function stubWidth(width: () => number) {
    Object.defineProperty(HTMLElement.prototype, "clientWidth", {
      configurable: true,
      get(this: HTMLElement) {
        return this.dataset.slot === "record-table-scroll" ? width() : 0;
      },
    });
    // The element's own clientWidth (on Element) shows again.
    return () => delete (HTMLElement.prototype as { clientWidth?: number }).clientWidth;
  }
  const cols = () => [...document.querySelectorAll("colgroup col")].map((c) => (c as HTMLElement).style.width);

  it("gives each column what it holds and the names the rest by weight, and keeps them as rows arrive", () => {
    const restore = stubWidth(() => 668);
    try {
      const { rerender } = renderTable({ columns: sized });
      // 668 - 128 - 48 = 492 shared 2:1.
      expect(cols()).toEqual(["328px", "164px", "128px", "48px"]);
      expect(screen.getByRole("table")).toHaveStyle({ width: "668px" });
      rerender(
        <RecordTable<Row>
          title="All Things"
          description="Manage things"
          columns={sized}
          rows={[...rows, { id: "5", name: "A much longer name than any before it", duration: 123456 }]}
          getRowId={(r) => r.id}
          isFetching={false}
          empty={{ icon: PackageIcon, title: "No things found", text: "Create one." }}
          loadingMoreText="Loading more things..."
        />,
      );
      expect(cols()).toEqual(["328px", "164px", "128px", "48px"]);
    } finally {
      restore();
    }
  });

  it("before it is measured, the headers ask for their widths", () => {
    const restore = stubWidth(() => 0);
    try {
      renderTable({ columns: sized });
      expect(document.querySelector("colgroup")).toBeNull();
      const heads = screen.getAllByRole("columnheader");
      expect(heads[2]).toHaveStyle({ width: "8rem" });
      expect(heads[0].style.width).toBe("");
    } finally {
      restore();
    }
  });

  it("puts a toolbar in a row of its own under the title", () => {
    renderTable({ toolbar: <div>filters here</div>, headerAction: <button>Add Thing</button> });
    const header = screen.getByText("All Things").closest("[data-slot=card-header]")!;
    expect(within(header as HTMLElement).getByText("filters here")).toBeInTheDocument();
    expect(within(header as HTMLElement).getByRole("button", { name: "Add Thing" })).toBeInTheDocument();
  });
});
