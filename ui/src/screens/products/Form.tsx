import { RefreshCwIcon } from "lucide-react";
import { useForm } from "react-hook-form";
import { Button } from "@/kit/button";
import { Checkbox } from "@/kit/checkbox";
import { Form, FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from "@/kit/form";
import { Input } from "@/kit/input";
import { Label } from "@/kit/label";
import { FieldRow, MetadataField, OptionSelect } from "@/screens/kit";
import { editResolver } from "@/screens/kit/formRules";
import {
  distributionStrategyOptions,
  generateProductCode,
  productFormDefaults,
  productFormSchema,
  productPlatformOptions,
  readMetadata,
  type ProductFormResult,
  type ProductFormValues,
} from "./schema";

export const PRODUCT_FORM_ID = "product-form";

export interface ProductFormProps {
  /** The values with the metadata read, and the values as entered (the edit compares those). */
  onSubmit: (values: ProductFormResult, entered: ProductFormValues) => void | Promise<void>;
  initialData?: Partial<ProductFormValues>;
  disabled?: boolean;
  /** A plain code input, without "Generate". */
  hideCodeGeneration?: boolean;
  /** No code field at all. */
  hideCodeField?: boolean;
}

export function ProductForm({
  onSubmit,
  initialData,
  disabled = false,
  hideCodeGeneration = false,
  hideCodeField = false,
}: ProductFormProps) {
  const form = useForm<ProductFormValues>({
    // Only an edit starts from a product's values; what it stores is checked once changed.
    resolver: editResolver<ProductFormValues>(productFormSchema, initialData ? productFormDefaults(initialData) : null),
    defaultValues: productFormDefaults(initialData),
  });

  const submit = form.handleSubmit(async (values) => {
    await onSubmit({ ...values, metadata: readMetadata(values.metadata) }, values);
  });

  const generate = () => {
    const name = form.getValues("name");
    console.log("Generating code for product name:", name);
    const code = generateProductCode(name);
    console.log("Generated code:", code);
    form.setValue("code", code);
  };

  return (
    <Form {...form}>
      <form id={PRODUCT_FORM_ID} onSubmit={submit} className="space-y-4" noValidate>
        <FieldRow control={form.control} name="name" label="Product Name *">
          {(field) => <Input placeholder="Enter product name" disabled={disabled} {...field} />}
        </FieldRow>
        {!hideCodeField && (
          <FormField
            control={form.control}
            name="code"
            render={({ field }) => (
              <FormItem>
                <FormLabel>Product Code (Optional)</FormLabel>
                {hideCodeGeneration ? (
                  <FormControl>
                    <Input placeholder="Enter product code" disabled={disabled} {...field} value={field.value ?? ""} />
                  </FormControl>
                ) : (
                  <div className="flex gap-2">
                    <FormControl>
                      <Input
                        placeholder="Enter product code or generate one"
                        disabled={disabled}
                        {...field}
                        value={field.value ?? ""}
                      />
                    </FormControl>
                    <Button
                      type="button"
                      variant="outline"
                      size="sm"
                      className="h-9 whitespace-nowrap"
                      disabled={disabled}
                      onClick={generate}
                    >
                      <RefreshCwIcon />
                      Generate
                    </Button>
                  </div>
                )}
                <FormDescription>Product codes are unique identifiers for your products</FormDescription>
                <FormMessage />
              </FormItem>
            )}
          />
        )}
        <FormField
          control={form.control}
          name="distribution_strategy"
          render={({ field }) => (
            <FormItem>
              <FormLabel>Distribution Strategy</FormLabel>
              <OptionSelect
                value={field.value}
                onChange={field.onChange}
                options={distributionStrategyOptions}
                placeholder="Select distribution strategy"
                disabled={disabled}
              />
              <FormMessage />
            </FormItem>
          )}
        />
        <FormField
          control={form.control}
          name="platforms"
          render={({ field }) => (
            <FormItem>
              <FormLabel>Platforms (Optional)</FormLabel>
              <div className="grid grid-cols-2 gap-2">
                {productPlatformOptions.map((option) => {
                  const id = `platform-${option.value}`;
                  const checked = field.value.includes(option.value);
                  return (
                    <div key={option.value} className="flex items-center gap-2">
                      <Checkbox
                        id={id}
                        checked={checked}
                        disabled={disabled}
                        onCheckedChange={(on) =>
                          field.onChange(
                            on === true ? [...field.value, option.value] : field.value.filter((p) => p !== option.value),
                          )
                        }
                      />
                      <Label htmlFor={id} className="text-sm font-normal">
                        {option.label}
                      </Label>
                    </div>
                  );
                })}
              </div>
              <FormMessage />
            </FormItem>
          )}
        />
        <FieldRow control={form.control} name="url" label="Product URL (Optional)">
          {(field) => <Input placeholder="https://example.com" disabled={disabled} {...field} value={field.value ?? ""} />}
        </FieldRow>
        <MetadataField
          control={form.control}
          name="metadata"
          label="Metadata (Optional)"
          rows={3}
          placeholder='{"category": "software", "version": "1.0.0"}'
          disabled={disabled}
        />
      </form>
    </Form>
  );
}
