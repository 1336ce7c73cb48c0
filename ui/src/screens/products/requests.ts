// Product form values -> the native requests.
import type { CreateProductRequestDto, JsonValue, UpdateProductRequestDto } from "@/bindings";
import { typedText, updateRequest } from "@/screens/kit/changes";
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
  const code = supportsProductCode ? typedText(values.code) ?? generateProductCode(values.name, now) : "";
  return {
    name: values.name,
    code,
    distribution_strategy: values.distribution_strategy,
    platforms: values.platforms,
    url: typedText(values.url),
    permissions: [],
    metadata: values.metadata as Metadata,
  };
}

/** The members an edit can change, as the request carries them. */
function editedMembers(values: ProductFormValues) {
  return {
    name: values.name,
    code: typedText(values.code),
    distribution_strategy: values.distribution_strategy,
    platforms: values.platforms,
    url: typedText(values.url),
    permissions: values.permissions,
  };
}

/**
 * Only the members the user changed, compared with the values the form opened with: an emptied
 * code, URL or metadata goes as null, which clears it (the metadata to an empty object).
 * Metadata is compared as its text, so what the page cannot hold exactly is never written back.
 * The form shows no permissions, so the product's own are never sent.
 */
export function toUpdateProductRequest(values: ProductFormValues, initial: ProductFormValues): UpdateProductRequestDto {
  return updateRequest(editedMembers(values), editedMembers(initial), {
    unclearable: ["name", "distribution_strategy"],
    metadata: { next: values.metadata, start: initial.metadata },
  });
}
