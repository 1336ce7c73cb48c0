// The product form: its values, validation, starting values and product-code generation.
import { z } from "zod";
import type { ProductResponse } from "@/bindings";
import { metadataFormText, metadataFromText } from "@/lib/metadata";
import { metadataField, requiredText } from "@/screens/kit/formRules";

export const productPlatformOptions = [
  { value: "macos", label: "macOS" },
  { value: "windows", label: "Windows" },
  { value: "linux", label: "Linux" },
  { value: "ios", label: "iOS" },
  { value: "android", label: "Android" },
  { value: "web", label: "Web" },
] as const;

export const distributionStrategyOptions = [
  { value: "licensed", label: "Licensed" },
  { value: "open", label: "Open" },
  { value: "closed", label: "Closed" },
] as const;

/** True when the web platform reads the text as an absolute URL (of any scheme). */
export function isValidUrl(text: string): boolean {
  try {
    new URL(text);
    return true;
  } catch {
    return false;
  }
}

export const productFormSchema = z.object({
  name: requiredText("Product name is required").refine((name) => name.length >= 2, "Product name must be at least 2 characters"),
  code: z.string().optional(),
  distribution_strategy: z.enum(["licensed", "open", "closed"]),
  platforms: z.array(z.string()),
  url: z
    .string()
    .optional()
    .refine((url) => !url || isValidUrl(url), "Please enter a valid URL"),
  permissions: z.array(z.string()),
  metadata: metadataField(),
});

export type ProductFormValues = z.infer<typeof productFormSchema>;

/** What the form hands on: its values with the metadata read as JSON. */
export type ProductFormResult = Omit<ProductFormValues, "metadata"> & {
  metadata: Record<string, unknown> | null;
};

/** The metadata text as the object it holds: null for an empty text (the schema refused anything else). */
export function readMetadata(text: string | undefined): Record<string, unknown> | null {
  return metadataFromText(text);
}

/** The starting values: the given ones over the defaults. */
export function productFormDefaults(initial: Partial<ProductFormValues> = {}): ProductFormValues {
  return {
    name: initial.name ?? "",
    code: initial.code ?? "",
    distribution_strategy: initial.distribution_strategy ?? "licensed",
    platforms: initial.platforms ?? [],
    url: initial.url ?? "",
    permissions: initial.permissions ?? [],
    metadata: initial.metadata ?? "",
  };
}

const distributionValues: readonly string[] = distributionStrategyOptions.map((o) => o.value);

/** The edit form's starting values from a product. */
export function productToFormValues(product: ProductResponse): ProductFormValues {
  const strategy = product.distribution_strategy ?? "";
  return productFormDefaults({
    name: product.name,
    code: product.code ?? "",
    distribution_strategy: distributionValues.includes(strategy)
      ? (strategy as ProductFormValues["distribution_strategy"])
      : "licensed",
    platforms: product.platforms ?? [],
    url: product.url ?? "",
    permissions: product.permissions ?? [],
    metadata: metadataFormText(product.metadata),
  });
}

/** Lower case, only letters, digits and single hyphens, none at either end. */
export function slugify(text: string): string {
  return text
    .toLowerCase()
    .trim()
    .replace(/[^a-z0-9_\s-]/g, "")
    .replace(/[\s_-]+/g, "-")
    .replace(/^-+|-+$/g, "");
}

export const MAX_SLUG_LENGTH = 20;

/** A code from the name's slug (at most 20 characters) and the time in base 36. */
export function generateProductCode(name: string | null | undefined, now: number = Date.now()): string {
  const time = now.toString(36);
  if (name && name.trim() !== "") {
    const slug = slugify(name).slice(0, MAX_SLUG_LENGTH);
    if (slug !== "") return `${slug}-${time}`;
  }
  return `product-${time}`;
}
