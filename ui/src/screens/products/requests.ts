// Product form values -> the native requests.
import type { CreateProductRequestDto, JsonValue, ProductResponse, UpdateProductRequestDto } from "@/bindings";
import { generateProductCode, type ProductFormResult, type ProductFormValues } from "./schema";

type Metadata = { [key in string]: JsonValue } | null;

/**
 * With codes supported an empty code is generated from the name; without them no code is sent
 * (the empty text).
 */
export function toCreateProductRequest(
  values: ProductFormResult,
  supportsProductCode: boolean,
  now: number = Date.now(),
): CreateProductRequestDto {
  const code = supportsProductCode ? values.code || generateProductCode(values.name, now) : "";
  return {
    name: values.name,
    code,
    distribution_strategy: values.distribution_strategy,
    platforms: values.platforms,
    url: values.url || null,
    permissions: [],
    metadata: values.metadata as Metadata,
  };
}

/**
 * The form shows no permissions: the product's own go back unchanged. The code and the URL go
 * only when the user changed them, an emptied one as null, which clears it.
 */
export function toUpdateProductRequest(
  values: ProductFormResult,
  initial: Pick<ProductFormValues, "code" | "url">,
  product: ProductResponse,
): UpdateProductRequestDto {
  const request: UpdateProductRequestDto = {
    name: values.name,
    distribution_strategy: values.distribution_strategy,
    platforms: values.platforms,
    permissions: product.permissions,
    metadata: values.metadata as Metadata,
  };
  if ((values.code ?? "") !== (initial.code ?? "")) request.code = values.code || null;
  if ((values.url ?? "") !== (initial.url ?? "")) request.url = values.url || null;
  return request;
}
