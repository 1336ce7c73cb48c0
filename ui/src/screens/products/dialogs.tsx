import { ChevronDownIcon, ChevronUpIcon, PlusIcon } from "lucide-react";
import { useState } from "react";
import type { ProductResponse } from "@/bindings";
import { Badge } from "@/kit/badge";
import { Button } from "@/kit/button";
import {
  confirmationName,
  CopyableField,
  CopyableValue,
  DetailField,
  DetailsDialog,
  ExternalLink,
  FormDialog,
  formatDateTime,
  MetadataDetail,
  TypedConfirmDialog,
  useDialogAction,
} from "@/screens/kit";
import { useProductCodeSupport, useProductDialogs, useProductMutations } from "./data";
import { capitalizeFirst, platformText, productPlatformIcon } from "./display";
import { PRODUCT_FORM_ID, ProductForm } from "./Form";
import { isEmptyUpdate, NOTHING_TO_UPDATE } from "@/screens/kit/changes";
import { toCreateProductRequest, toUpdateProductRequest } from "./requests";
import { productToFormValues, type ProductFormResult, type ProductFormValues } from "./schema";

interface DialogProps {
  isOpen: boolean;
  onOpenChange: (open: boolean) => void;
}

const formDialogWidth = "max-w-[525px]";

export function AddProductButton() {
  const { dialogState, handlers, onOpenChange } = useProductDialogs();
  return (
    <>
      <Button size="sm" className="min-w-[120px]" onClick={handlers.handleCreateProduct}>
        <PlusIcon />
        Add Product
      </Button>
      <CreateProductDialog isOpen={dialogState.create} onOpenChange={onOpenChange} />
    </>
  );
}

export function CreateProductDialog({ isOpen, onOpenChange }: DialogProps) {
  const { createProduct } = useProductMutations();
  const { supportsProductCode } = useProductCodeSupport();
  const { busy, error, run, onOpenChange: close } = useDialogAction({
    open: isOpen,
    onOpenChange,
    fallback: "Failed to create product",
    consoleText: "Failed to create product:",
  });

  const submit = (values: ProductFormResult) =>
    run(async () => {
      const product = await createProduct.mutateAsync(toCreateProductRequest(values, supportsProductCode));
      return `Product "${product.name}" created successfully!`;
    });

  return (
    <FormDialog
      open={isOpen}
      onOpenChange={close}
      title="Create New Product"
      description="Add a new product to your Quorvel account."
      formId={PRODUCT_FORM_ID}
      submitLabel="Create Product"
      pendingLabel="Creating..."
      isPending={busy}
      error={error}
      className={formDialogWidth}
    >
      <ProductForm onSubmit={submit} disabled={busy} hideCodeField={!supportsProductCode} />
    </FormDialog>
  );
}

export function EditProductDialog({
  isOpen,
  onOpenChange,
  product,
  supportsProductCode,
}: DialogProps & { product: ProductResponse | null; supportsProductCode: boolean }) {
  const { updateProduct } = useProductMutations();
  const { busy, error, run, refuse, onOpenChange: close } = useDialogAction({
    open: isOpen,
    onOpenChange,
    recordId: product?.id,
    fallback: "Failed to update product",
    consoleText: "Failed to update product:",
  });
  if (!product) return null;

  const submit = (_values: ProductFormResult, entered: ProductFormValues) => {
    const updates = toUpdateProductRequest(entered, productToFormValues(product));
    if (isEmptyUpdate(updates)) return refuse(NOTHING_TO_UPDATE);
    return run(async () => {
      const updated = await updateProduct.mutateAsync({ id: product.id, updates });
      return `Product "${updated.name}" updated successfully!`;
    });
  };

  return (
    <FormDialog
      open={isOpen}
      onOpenChange={close}
      title="Edit Product"
      description="Update the product information."
      formId={PRODUCT_FORM_ID}
      submitLabel="Update Product"
      pendingLabel="Updating..."
      isPending={busy}
      error={error}
      className={formDialogWidth}
    >
      <ProductForm
        onSubmit={submit}
        initialData={productToFormValues(product)}
        disabled={busy}
        hideCodeGeneration={!supportsProductCode}
      />
    </FormDialog>
  );
}

export function DeleteProductDialog({ isOpen, onOpenChange, product }: DialogProps & { product: ProductResponse | null }) {
  const { deleteProduct } = useProductMutations();
  const { busy, run, onOpenChange: close } = useDialogAction({
    open: isOpen,
    onOpenChange,
    recordId: product?.id,
    fallback: "Failed to delete product. Please try again.",
    consoleText: "Failed to delete product:",
    failureText: () => "Failed to delete product. Please try again.",
    failureShows: (text) => window.alert(text),
  });
  if (!product) return null;

  // No toast on success: the row leaving the list says it.
  const confirm = () =>
    run(async () => {
      await deleteProduct.mutateAsync(product.id);
      return null;
    });

  return (
    <TypedConfirmDialog
      open={isOpen}
      onOpenChange={close}
      title="Delete Product"
      description="This action will permanently delete the product and cannot be undone."
      details={[
        { label: "Product Name", value: product.name },
        ...(product.code ? [{ label: "Product Code", value: product.code, mono: true }] : []),
        { label: "Product ID", value: product.id, mono: true },
      ]}
      warning="All associated licenses, policies, and data will also be permanently deleted."
      name={confirmationName(product.name, product.id)}
      placeholder="Enter product name"
      confirmLabel="Yes, Delete Product"
      pendingLabel="Deleting Product..."
      isPending={busy}
      onConfirm={confirm}
    />
  );
}

const COLLAPSED_PERMISSIONS = 3;

function Permissions({ permissions }: { permissions: string[] }) {
  const [showAll, setShowAll] = useState(false);
  const hidden = permissions.length - COLLAPSED_PERMISSIONS;
  const shown = showAll ? permissions : permissions.slice(0, COLLAPSED_PERMISSIONS);
  const toggle =
    hidden > 0 ? (
      <Button variant="ghost" size="sm" className="h-6 px-2 text-xs" onClick={() => setShowAll(!showAll)}>
        {showAll ? (
          <>
            Show less <ChevronUpIcon className="size-3" />
          </>
        ) : (
          <>
            Show all ({permissions.length}) <ChevronDownIcon className="size-3" />
          </>
        )}
      </Button>
    ) : null;
  return (
    <DetailField label="Permissions" action={toggle}>
      {permissions.length === 0 ? (
        <p className="text-muted-foreground text-sm">No permissions configured</p>
      ) : (
        <div className="flex flex-wrap gap-1">
          {shown.map((permission, index) => (
            <Badge key={index} variant="outline" className="font-mono text-xs">
              {permission}
            </Badge>
          ))}
          {!showAll && hidden > 0 && <Badge variant="secondary">+{hidden} more</Badge>}
        </div>
      )}
    </DetailField>
  );
}

export function ProductDetailsDialog({
  isOpen,
  onOpenChange,
  product,
  supportsProductCode,
}: DialogProps & { product: ProductResponse | null; supportsProductCode: boolean }) {
  if (!product) return null;
  const strategy = (
    <DetailField label="Distribution Strategy">
      <Badge variant="outline" className="font-medium">
        {capitalizeFirst(product.distribution_strategy)}
      </Badge>
    </DetailField>
  );
  const platforms = product.platforms ?? [];
  return (
    <DetailsDialog
      open={isOpen}
      onOpenChange={onOpenChange}
      title="Product Details"
      description="View detailed information about this product."
      className="max-w-[600px]"
    >
      <DetailField label="Product Name">
        <p className="text-sm font-medium">{product.name}</p>
      </DetailField>
      <CopyableField label="Product ID" value={product.id} />
      {supportsProductCode ? (
        <div className="grid grid-cols-2 gap-4">
          <DetailField label="Product Code">
            {product.code ? (
              <CopyableValue
                value={product.code}
                successText="Product code copied to clipboard"
                failureText="Failed to copy product code"
                label="Copy product code"
              />
            ) : (
              <p className="text-muted-foreground text-sm">No code assigned</p>
            )}
          </DetailField>
          {strategy}
        </div>
      ) : (
        strategy
      )}
      {product.url && (
        <DetailField label="Product URL">
          <ExternalLink href={product.url} className="text-sm" />
        </DetailField>
      )}
      <DetailField label="Platforms">
        {platforms.length === 0 ? (
          <p className="text-muted-foreground text-sm">No platforms specified</p>
        ) : (
          <div className="flex flex-wrap gap-3">
            {platforms.map((platform) => {
              const Icon = productPlatformIcon(platform);
              return (
                <span key={platform} className="inline-flex items-center gap-1 text-sm">
                  <Icon className="size-3" />
                  {platformText(platform)}
                </span>
              );
            })}
          </div>
        )}
      </DetailField>
      <Permissions permissions={product.permissions ?? []} />
      <MetadataDetail value={product.metadata} />
      <div className="grid grid-cols-2 gap-4">
        <DetailField label="Created">
          <p className="text-sm">{formatDateTime(product.created)}</p>
        </DetailField>
        <DetailField label="Last Updated">
          <p className="text-sm">{formatDateTime(product.updated)}</p>
        </DetailField>
      </div>
    </DetailsDialog>
  );
}
