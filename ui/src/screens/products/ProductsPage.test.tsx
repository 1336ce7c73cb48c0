import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CreateProductRequestDto, ListProductsRequestDto, ProductResponse } from "@/bindings";
import { productRecord } from "@/test/records";
import { NativeRefusal } from "@/test/rpcHost";
import { fakeIntersectionObservers, pagedRows, renderScreen, trackedEvents } from "@/test/screens";
import { ProductsPage } from "./ProductsPage";

const product = (n: number, extra: Partial<ProductResponse> = {}): ProductResponse =>
  productRecord({ id: `prod-${n}`, name: `Product ${n}`, ...extra });

function serve(products: ProductResponse[], { codes = true, create }: { codes?: boolean; create?: () => never } = {}) {
  const store = [...products];
  return {
    store,
    procedures: {
      "service_info.supports_product_code": () => codes,
      "product.list_products": (input: unknown) => pagedRows(store)(input),
      "product.create_product": (input: unknown) => {
        if (create) create();
        const request = input as CreateProductRequestDto;
        const created = product(store.length + 1, { ...request, name: request.name, code: request.code || null });
        store.push(created);
        return created;
      },
      "product.delete_product": (input: unknown) => {
        store.splice(
          store.findIndex((p) => p.id === input),
          1,
        );
        return null;
      },
    },
  };
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("products screen", () => {
  it("loads pages of 20 as the end comes into view and stops after a short page", async () => {
    const io = fakeIntersectionObservers();
    const { procedures } = serve(Array.from({ length: 20 }, (_, i) => product(i + 1)));
    const { inputs } = renderScreen(<ProductsPage />, procedures);
    expect(await screen.findByText("Product 20")).toBeInTheDocument();
    expect(inputs("product.list_products")).toContainEqual({ limit: 20, page_size: 20, page_number: 1, page_cursor: null });
    io.reveal();
    // The second page follows the last product of the first.
    await waitFor(() =>
      expect(inputs("product.list_products")).toContainEqual({
        limit: 20, page_size: 20, page_number: null, page_cursor: "prod-20",
      }),
    );
    await waitFor(() => expect(document.querySelector("[data-slot=end-marker]")).toBeNull());
    const paged = inputs("product.list_products").filter((i) => (i as ListProductsRequestDto).page_size === 20);
    expect(paged).toHaveLength(2);
  });

  it.each([
    [true, ["Name", "Code", "Distribution", "Platforms", "Activity", ""]],
    [false, ["Name", "Distribution", "Platforms", "Activity", ""]],
  ])("with codes supported %s has the columns %j", async (codes, headers) => {
    const { procedures } = serve([product(1, { platforms: ["macos", "windows", "linux", "ios", "web"] })], { codes });
    renderScreen(<ProductsPage />, procedures);
    await screen.findByText("Product 1");
    await waitFor(() => expect(screen.getAllByRole("columnheader").map((h) => h.textContent)).toEqual(headers));
    expect(screen.getByText("+2 more")).toBeInTheDocument();
  });

  it("creates a product with a generated code, records the event and names it in the toast", async () => {
    const user = userEvent.setup({ delay: null });
    const { procedures } = serve([]);
    const { inputs } = renderScreen(<ProductsPage />, procedures);
    await screen.findByText("No products found");
    await user.click(screen.getByRole("button", { name: "Add Product" }));
    await user.type(await screen.findByLabelText("Product Name *"), "My Great App 2.0!");
    await user.click(screen.getByRole("button", { name: "Generate" }));
    expect((screen.getByLabelText("Product Code (Optional)") as HTMLInputElement).value).toMatch(
      /^my-great-app-20-[0-9a-z]{8}$/,
    );
    await user.click(screen.getByRole("button", { name: "Create Product" }));
    expect(await screen.findByText('Product "My Great App 2.0!" created successfully!')).toBeInTheDocument();
    const [request] = inputs("product.create_product") as CreateProductRequestDto[];
    expect(request.code).toMatch(/^my-great-app-20-/);
    expect(request).toMatchObject({ url: null, permissions: [], metadata: null, platforms: [] });
    expect(trackedEvents()).toEqual(["Product Created"]);
  });

  it("keeps the dialog open with the service's message after a refused create and records nothing", async () => {
    const user = userEvent.setup({ delay: null });
    const { procedures } = serve([], {
      create: () => {
        throw new NativeRefusal(400, "Failed to create product: name has already been taken");
      },
    });
    renderScreen(<ProductsPage />, procedures);
    await screen.findByText("No products found");
    await user.click(screen.getByRole("button", { name: "Add Product" }));
    await user.type(await screen.findByLabelText("Product Name *"), "Taken");
    await user.click(screen.getByRole("button", { name: "Create Product" }));
    expect(await screen.findByText("Failed to create product: name has already been taken")).toBeInTheDocument();
    expect(screen.getByLabelText("Product Name *")).toHaveValue("Taken");
    expect(trackedEvents()).toEqual([]);
    await user.keyboard("{Escape}");
    await user.click(screen.getByRole("button", { name: "Add Product" }));
    await screen.findByLabelText("Product Name *");
    expect(screen.queryByText(/name has already been taken/)).toBeNull();
  });

  it("refuses metadata that is not an object and sends nothing", async () => {
    const user = userEvent.setup({ delay: null });
    const { procedures } = serve([]);
    const { inputs } = renderScreen(<ProductsPage />, procedures);
    await screen.findByText("No products found");
    await user.click(screen.getByRole("button", { name: "Add Product" }));
    await user.type(await screen.findByLabelText("Product Name *"), "App");
    await user.type(screen.getByLabelText("Metadata (Optional)"), "[[1, 2]");
    await user.click(screen.getByRole("button", { name: "Create Product" }));
    expect(await screen.findByText("Metadata must be a JSON object")).toBeInTheDocument();
    expect(inputs("product.create_product")).toEqual([]);
  });

  it.each([
    ["https://example.com/app", true],
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
  ])("the details show the URL %s as a live link: %s", async (url, live) => {
    const user = userEvent.setup({ delay: null });
    const { procedures } = serve([product(1, { url, permissions: ["a", "b", "c", "d"] })]);
    renderScreen(<ProductsPage />, procedures);
    await screen.findByText("Product 1");
    await user.click(screen.getByRole("button", { name: "Open menu" }));
    await user.click(screen.getByRole("menuitem", { name: "View Details" }));
    const dialog = await screen.findByRole("dialog");
    const shown = within(dialog).getByText(url);
    expect(shown.tagName === "A").toBe(live);
    if (live) expect(shown).toHaveAttribute("target", "_blank");
    expect(within(dialog).getByText("+1 more")).toBeInTheDocument();
    expect(within(dialog).getByRole("button", { name: /Show all \(4\)/ })).toBeInTheDocument();
  });

  it("deletes a product once its name is typed", async () => {
    const user = userEvent.setup({ delay: null });
    const { procedures } = serve([product(1, { name: "Pro Plan" })]);
    const { inputs } = renderScreen(<ProductsPage />, procedures);
    await screen.findByText("Pro Plan");
    await user.click(screen.getByRole("button", { name: "Open menu" }));
    await user.click(screen.getByRole("menuitem", { name: "Delete Product" }));
    const confirm = await screen.findByRole("button", { name: "Yes, Delete Product" });
    await user.type(screen.getByPlaceholderText("Enter product name"), "pro plan");
    expect(confirm).toBeDisabled();
    await user.clear(screen.getByPlaceholderText("Enter product name"));
    await user.type(screen.getByPlaceholderText("Enter product name"), " Pro Plan ");
    await user.click(confirm);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(inputs("product.delete_product")).toEqual(["prod-1"]);
    expect(trackedEvents()).toEqual(["Product Deleted"]);
    expect(await screen.findByText("No products found")).toBeInTheDocument();
  });
});
