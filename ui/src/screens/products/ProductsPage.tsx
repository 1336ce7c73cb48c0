import { PackageIcon } from "lucide-react";
import { useMemo, type ReactNode } from "react";
import type { ProductResponse } from "@/bindings";
import type { CallFailure } from "@/data/rpcError";
import { ListErrorView, ListPage, RecordTable, TableSkeleton } from "@/screens/kit";
import { productColumns, type ProductRowHandlers } from "./columns";
import { useInfiniteProducts, useProductCodeSupport, useProductDialogs } from "./data";
import { AddProductButton, DeleteProductDialog, EditProductDialog, ProductDetailsDialog } from "./dialogs";

export interface ProductsTableProps extends ProductRowHandlers {
  products: ProductResponse[];
  headerAction?: ReactNode;
  isFetching: boolean;
  isFetchingNextPage: boolean;
  hasNextPage: boolean;
  onLoadMore?: () => void;
  /** A further page that failed (its rows stay), and asking for it again. */
  nextPageError?: CallFailure | null;
  onRetry?: () => void;
  supportsProductCode: boolean;
}

export function ProductsTable({
  products,
  onViewProduct,
  onEditProduct,
  onDeleteProduct,
  supportsProductCode,
  ...table
}: ProductsTableProps) {
  const columns = useMemo(
    () => productColumns(supportsProductCode, { onViewProduct, onEditProduct, onDeleteProduct }),
    [supportsProductCode, onViewProduct, onEditProduct, onDeleteProduct],
  );
  return (
    <RecordTable
      title="All Products"
      description="Manage and monitor all your products"
      columns={columns}
      rows={products}
      getRowId={(p) => p.id}
      empty={{
        icon: PackageIcon,
        title: "No products found",
        text: "Get started by creating your first product to manage your software licenses.",
      }}
      loadingMoreText="Loading more products..."
      {...table}
    />
  );
}

export function ProductsTableSkeleton() {
  return <TableSkeleton cells={["stack", "badge", "badge", "bar", "bar"]} />;
}

export function ProductsErrorView({ error }: { error: unknown }) {
  return (
    <ListErrorView
      title="Products"
      icon={PackageIcon}
      heading="Failed to load products"
      text="There was an error loading your products. Please try again."
      error={error}
      consoleLine="Products error:"
    />
  );
}

export function ProductsPage() {
  const list = useInfiniteProducts();
  const { dialogState, selectedProduct, handlers, onOpenChange } = useProductDialogs();
  const { supportsProductCode } = useProductCodeSupport();

  return (
    <ListPage
      title="Products"
      isInitialLoading={list.isInitialLoading}
      error={list.error}
      skeleton={<ProductsTableSkeleton />}
      errorView={<ProductsErrorView error={list.error} />}
    >
      <ProductsTable
        products={list.products}
        onViewProduct={handlers.handleViewProduct}
        onEditProduct={handlers.handleEditProduct}
        onDeleteProduct={handlers.handleDeleteProduct}
        headerAction={<AddProductButton />}
        isFetching={list.isFetching}
        isFetchingNextPage={list.isFetchingNextPage}
        hasNextPage={list.hasNextPage}
        onLoadMore={list.fetchNextPage}
        nextPageError={list.nextPageError}
        onRetry={list.retryNextPage}
        supportsProductCode={supportsProductCode}
      />
      <ProductDetailsDialog
        isOpen={dialogState.view}
        onOpenChange={onOpenChange}
        product={selectedProduct}
        supportsProductCode={supportsProductCode}
      />
      <EditProductDialog
        isOpen={dialogState.edit}
        onOpenChange={onOpenChange}
        product={selectedProduct}
        supportsProductCode={supportsProductCode}
      />
      <DeleteProductDialog isOpen={dialogState.delete} onOpenChange={onOpenChange} product={selectedProduct} />
    </ListPage>
  );
}

export default ProductsPage;
