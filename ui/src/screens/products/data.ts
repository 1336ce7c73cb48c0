// The product data every screen shares: the filter record, the plain and the
// paged list, the code-support flag, the three mutations and the dialog state.
import { useAtomValue } from "jotai";
import { atomWithQuery, queryClientAtom } from "jotai-tanstack-query";
import type { ListProductsRequestDto, ProductResponse, UpdateProductRequestDto } from "@/bindings";
import { readFor } from "@/data/accountScope";
import { activeAccountIdAtom } from "@/data/accounts";
import { keys } from "@/data/keys";
import { endlessList, filtersAtom, useEndlessList, useFilters } from "@/data/lists";
import { idAndUpdates, recordMutationAtom } from "@/data/mutation";
import { rpcClient } from "@/data/rpcClient";
import { createEntityDialogAtoms } from "@/lib/entityDialogAtoms";
import { useDialogs } from "@/screens/kit";

export const defaultProductFilters: ListProductsRequestDto = {
  limit: 20,
  page_size: null,
  page_number: null,
  page_cursor: null,
};

export const productFiltersAtom = filtersAtom(defaultProductFilters);

/** The endless list: pages of 20 products. */
export const productList = endlessList<ProductResponse>("product", productFiltersAtom);

/** Whether the account's service knows product codes, keyed under the account. */
export const productCodeSupportQueryAtom = atomWithQuery((get) => {
  const account = get(activeAccountIdAtom);
  const client = get(queryClientAtom);
  const key = keys.info(account, "supports_product_code");
  return {
    queryKey: key,
    queryFn: () => readFor(client, account, key, () => rpcClient.query("service_info.supports_product_code")),
    enabled: account !== null,
  };
});

export const createProductMutationAtom = recordMutationAtom({
  procedure: "product.create_product",
  event: "Product Created",
  failureText: "Product creation failed:",
  changes: { kind: "product", effect: "create" },
});

export const updateProductMutationAtom = recordMutationAtom({
  procedure: "product.update_product",
  event: "Product Updated",
  failureText: "Product update failed:",
  changes: { kind: "product", effect: "put" },
  input: idAndUpdates<UpdateProductRequestDto>,
});

export const deleteProductMutationAtom = recordMutationAtom({
  procedure: "product.delete_product",
  event: "Product Deleted",
  failureText: "Product deletion failed:",
  changes: { kind: "product", effect: "remove" },
});

export const productDialogAtoms = createEntityDialogAtoms<ProductResponse>("products");

/** The product changes, for the dialogs: no list is read for them. */
export function useProductMutations() {
  return {
    createProduct: useAtomValue(createProductMutationAtom),
    updateProduct: useAtomValue(updateProductMutationAtom),
    deleteProduct: useAtomValue(deleteProductMutationAtom),
  };
}

export function useInfiniteProducts() {
  const list = useEndlessList(productList);
  const filters = useFilters(productFiltersAtom, defaultProductFilters);
  return {
    products: list.rows,
    productsCount: list.count,
    isLoading: list.isLoading,
    isInitialLoading: list.isInitialLoading,
    isFetching: list.isFetching,
    isFetchingNextPage: list.isFetchingNextPage,
    hasNextPage: list.hasNextPage,
    fetchNextPage: list.fetchNextPage,
    error: list.error,
    nextPageError: list.nextPageError,
    retryNextPage: list.retryNextPage,
    ...filters,
    ...useProductMutations(),
  };
}

/** Whether the active account's service knows product codes; false until it says so. */
export function useProductCodeSupport() {
  const query = useAtomValue(productCodeSupportQueryAtom);
  const accountId = useAtomValue(activeAccountIdAtom);
  return {
    supportsProductCode: query.data === true,
    isLoading: query.isPending && query.isFetching,
    error: query.error,
    accountId,
    refetch: () => {
      if (accountId !== null) void query.refetch();
    },
  };
}

export function useProductDialogs() {
  const d = useDialogs(productDialogAtoms);
  return {
    dialogState: d.dialogState,
    selectedProduct: d.selected,
    handlers: {
      handleCreateProduct: d.openCreate,
      handleViewProduct: d.openView,
      handleEditProduct: d.openEdit,
      handleDeleteProduct: d.openDelete,
      closeAllDialogs: d.closeAll,
    },
    onOpenChange: d.onOpenChange,
  };
}
