import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ColumnDef } from "@tanstack/react-table";
import { PackageIcon } from "lucide-react";
import { afterEach, describe, expect, it, vi } from "vitest";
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
});
