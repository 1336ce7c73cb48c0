// The products the machine list can be narrowed to: the first page of the product list, under
// the same key as the products screen's own plain list so that both share one answer.
import type { ListProductsRequestDto } from "@/bindings";
import { recordQueryAtom, useRecordList } from "@/data/records";
import type { FilterOption } from "@/screens/kit";

const FIRST_PAGE: ListProductsRequestDto = { limit: 20, page_size: null, page_number: null };

const productChoicesQueryAtom = recordQueryAtom({
  procedure: "product.list_products",
  params: () => FIRST_PAGE,
  placeholder: "empty-list",
});

export function useProductChoices(): FilterOption[] {
  const { rows } = useRecordList(productChoicesQueryAtom);
  return rows.map((product) => ({ value: product.id, label: product.name }));
}
