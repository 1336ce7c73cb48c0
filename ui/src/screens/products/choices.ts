// Every product, for the selects of other kinds' forms.
import type { ProductResponse } from "@/bindings";
import { useRecordChoices, type RecordOption } from "@/screens/kit";

const productOption = (product: ProductResponse): RecordOption => ({
  value: product.id,
  label: product.name,
  detail: product.code ?? product.id.slice(0, 8),
});

export function useProductChoices() {
  return useRecordChoices("product", productOption);
}
