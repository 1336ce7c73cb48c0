// Every product, for the selects of other kinds' forms.
import type { ProductResponse } from "@/bindings";
import { allRecordsQueryAtom } from "@/data/allRecords";
import { useRecordChoices, type RecordOption } from "@/screens/kit";

export const allProductsQueryAtom = allRecordsQueryAtom({
  procedure: "product.list_products",
  pageInput: (page_number, page_size) => ({ limit: null, page_size, page_number, page_cursor: null }),
});

const productOption = (product: ProductResponse): RecordOption => ({
  value: product.id,
  label: product.name,
  detail: product.code ?? product.id.slice(0, 8),
});

export function useProductChoices() {
  return useRecordChoices(allProductsQueryAtom, productOption);
}
