// The product data every screen shares: the filter record, the plain and the
// paged list, the code-support flag, the three mutations and the dialog state.
import { useAtomValue } from "jotai";
import type { ListProductsRequestDto, ProductResponse, UpdateProductRequestDto } from "@/bindings";
import { activeAccountIdAtom } from "@/data/accounts";
import { recordMutationAtom } from "@/data/mutation";
import {
  endlessListAtom,
  filtersAtom,
  firstPageAtom,
  recordQueryAtom,
  idAndUpdates,
  useEndlessList,
  useFilters,
  useRecordList,
} from "@/data/records";
import { createEntityDialogAtoms } from "@/lib/entityDialogAtoms";
import { useDialogs } from "@/screens/kit";

export const defaultProductFilters: ListProductsRequestDto = {
  limit: 20,
  page_size: null,
  page_number: null,
  page_cursor: null,
};

export const productFiltersAtom = filtersAtom(defaultProductFilters);

const productPages = {
  procedure: "product.list_products" as const,
  filtersAtom: productFiltersAtom,
  pageSize: (filters: ListProductsRequestDto) => filters.limit,
  pageInput: (_filters: ListProductsRequestDto, page_number: number, size: number) => ({
    limit: size,
    page_size: size,
    page_number,
    page_cursor: null,
  }),
};

/** The plain list: the first page (20 products), which other screens read for names and selects. */
export const productsQueryAtom = firstPageAtom(productPages);

export const infiniteProductsQueryAtom = endlessListAtom(productPages);

export const productCodeSupportQueryAtom = recordQueryAtom({
  procedure: "service_info.supports_product_code",
  noInput: true,
});

const productLists = ["product.list_products"] as const;

export const createProductMutationAtom = recordMutationAtom({
  procedure: "product.create_product",
  event: "Product Created",
  failureText: "Product creation failed:",
  lists: [...productLists],
});

export const updateProductMutationAtom = recordMutationAtom({
  procedure: "product.update_product",
  event: "Product Updated",
  failureText: "Product update failed:",
  lists: [...productLists],
  input: idAndUpdates<UpdateProductRequestDto>,
});

export const deleteProductMutationAtom = recordMutationAtom({
  procedure: "product.delete_product",
  event: "Product Deleted",
  failureText: "Product deletion failed:",
  lists: [...productLists],
});

export const productDialogAtoms = createEntityDialogAtoms<ProductResponse>("products");

function useProductMutations() {
  return {
    createProduct: useAtomValue(createProductMutationAtom),
    updateProduct: useAtomValue(updateProductMutationAtom),
    deleteProduct: useAtomValue(deleteProductMutationAtom),
  };
}

/** The plain list (the first 20 products), which other screens read for names and selects. */
export function useProducts() {
  const list = useRecordList(productsQueryAtom);
  const filters = useFilters(productFiltersAtom, defaultProductFilters);
  return {
    products: list.rows,
    productsCount: list.count,
    isLoading: list.isLoading,
    isInitialLoading: list.isInitialLoading,
    isFetching: list.isFetching,
    error: list.error,
    ...filters,
    ...useProductMutations(),
  };
}

export function useInfiniteProducts() {
  const list = useEndlessList(infiniteProductsQueryAtom);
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
