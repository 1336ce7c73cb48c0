import { CopyIcon } from "lucide-react";
import type { LicenseResponse } from "@/bindings";
import { Badge } from "@/kit/badge";
import { Button } from "@/kit/button";
import {
  confirmationName,
  CopyButton,
  DetailField,
  DetailsDialog,
  FormDialog,
  MetadataDetail,
  pageMessage,
  TypedConfirmDialog,
  useDialogAction,
} from "@/screens/kit";
import { formatExpiry } from "@/lib/dates";
import { isEmptyUpdate, NOTHING_TO_UPDATE } from "@/screens/kit/changes";
import { LicenseStatusBadges } from "./columns";
import { useLicenseMutations } from "./data";
import {
  actionErrorText,
  capitalizeWords,
  formatUsage,
  licenseDisplayName,
  limitText,
} from "./display";
import { LICENSE_FORM_ID, LicenseForm } from "./Form";
import { usePolicyName, useProductName, useUserEmail } from "./owners";
import { buildCreateLicenseRequest, buildUpdateLicenseRequest } from "./requests";
import { licenseFormDefaults, type LicenseFormValues } from "./schema";

interface DialogProps {
  isOpen: boolean;
  onOpenChange: (open: boolean) => void;
}

interface LicenseDialogProps extends DialogProps {
  license: LicenseResponse | null;
}

const formDialogText = {
  create: {
    title: "Create New License",
    description: "Create a new license for your product.",
    submitLabel: "Create License",
    pendingLabel: "Creating...",
    done: "created",
    consoleText: "Failed to create license:",
    fallback: "Failed to create license",
  },
  edit: {
    title: "Edit License",
    description: "Update the license information.",
    submitLabel: "Update License",
    pendingLabel: "Updating...",
    done: "updated",
    consoleText: "Failed to update license:",
    fallback: "Failed to update license",
  },
} as const;

/**
 * The create and edit dialogs around the one form. The failure text lives with the dialog, not
 * the form: cleared when a submit starts and whenever the dialog closes.
 */
function LicenseFormDialog({
  isOpen,
  onOpenChange,
  mode,
  license,
  save,
  unchanged,
}: DialogProps & {
  mode: "create" | "edit";
  license?: LicenseResponse;
  save: (values: LicenseFormValues) => Promise<LicenseResponse>;
  /** True when the values hold nothing to save: refused, nothing is sent. */
  unchanged?: (values: LicenseFormValues) => boolean;
}) {
  const text = formDialogText[mode];
  const { busy, error, run, refuse, onOpenChange: handleOpenChange } = useDialogAction({
    open: isOpen,
    onOpenChange,
    recordId: license?.id,
    fallback: text.fallback,
    consoleText: text.consoleText,
  });
  const submit = async (values: LicenseFormValues) => {
    if (unchanged?.(values)) return refuse(NOTHING_TO_UPDATE);
    await run(async () => {
      const saved = await save(values);
      return `License "${saved.name || saved.id}" ${text.done} successfully!`;
    });
  };
  return (
    <FormDialog
      open={isOpen}
      onOpenChange={handleOpenChange}
      title={text.title}
      description={text.description}
      formId={LICENSE_FORM_ID}
      submitLabel={text.submitLabel}
      pendingLabel={text.pendingLabel}
      isPending={busy}
      error={error}
      className="max-w-2xl"
    >
      <LicenseForm mode={mode} initialData={license} onSubmit={submit} />
    </FormDialog>
  );
}

export function CreateLicenseDialog(props: DialogProps) {
  const { createLicense } = useLicenseMutations();
  return (
    <LicenseFormDialog
      {...props}
      mode="create"
      save={(values) => createLicense.mutateAsync(buildCreateLicenseRequest(values))}
    />
  );
}

export function EditLicenseDialog({ license, ...props }: LicenseDialogProps) {
  const { updateLicense } = useLicenseMutations();
  if (!license) return null;
  return (
    <LicenseFormDialog
      {...props}
      mode="edit"
      license={license}
      unchanged={(values) => isEmptyUpdate(buildUpdateLicenseRequest(values, licenseFormDefaults(license)))}
      save={(values) => updateLicense.mutateAsync({ id: license.id, updates: buildUpdateLicenseRequest(values, licenseFormDefaults(license)) })}
    />
  );
}

interface TypedLicenseDialogText {
  title: string;
  description: string;
  warning: string;
  tone: "amber" | "red";
  prompt: string;
  confirmLabel: string;
  pendingLabel: string;
  success: string;
  /** The error toast when the failure says nothing the user can read. */
  fallback: string;
}

function TypedLicenseDialog({
  isOpen,
  onOpenChange,
  license,
  text,
  change,
  failureText,
  consoleText,
}: LicenseDialogProps & {
  text: TypedLicenseDialogText;
  change: (id: string) => Promise<unknown>;
  failureText: (failure: unknown) => string;
  consoleText?: string;
}) {
  const action = useDialogAction({
    open: isOpen,
    onOpenChange,
    recordId: license?.id,
    fallback: text.fallback,
    consoleText,
    failureText,
    failureShows: "toast",
  });
  const productName = useProductName(license?.product_id);
  const policyName = usePolicyName(license?.policy);
  if (!license) return null;
  const confirm = () =>
    action.run(async () => {
      await change(license.id);
      return text.success;
    });
  return (
    <TypedConfirmDialog
      open={isOpen}
      onOpenChange={action.onOpenChange}
      title={text.title}
      description={text.description}
      details={[
        { label: "License Name", value: licenseDisplayName(license) },
        { label: "Product", value: productName },
        { label: "Policy", value: policyName },
        { label: "License ID", value: license.id, mono: true },
      ]}
      warning={text.warning}
      warningTone={text.tone}
      name={confirmationName(license.name, license.id)}
      prompt={text.prompt}
      placeholder="Enter license name or ID"
      confirmLabel={text.confirmLabel}
      pendingLabel={text.pendingLabel}
      isPending={action.busy}
      onConfirm={() => void confirm()}
    />
  );
}

export function DeleteLicenseDialog(props: LicenseDialogProps) {
  const { deleteLicense } = useLicenseMutations();
  return (
    <TypedLicenseDialog
      {...props}
      change={(id) => deleteLicense.mutateAsync(id)}
      failureText={(failure) => pageMessage(failure, "Failed to delete license")}
      text={{
        title: "Delete License",
        description: "This action will permanently delete the license and cannot be undone.",
        warning: "All associated machines and data will be permanently deleted. This action cannot be undone.",
        tone: "amber",
        prompt: "to confirm deletion",
        confirmLabel: "Yes, Delete License",
        pendingLabel: "Deleting License...",
        success: "License deleted successfully",
        fallback: "Failed to delete license",
      }}
    />
  );
}

export function RevokeLicenseDialog(props: LicenseDialogProps) {
  const { revokeLicense } = useLicenseMutations();
  return (
    <TypedLicenseDialog
      {...props}
      change={(id) => revokeLicense.mutateAsync(id)}
      consoleText="Revoke license error:"
      failureText={(failure) => actionErrorText(failure, "Failed to revoke license")}
      text={{
        title: "Revoke License",
        description: "This action will permanently revoke the license and cannot be undone.",
        warning:
          "Revoking this license will permanently disable it. All associated machines will lose access immediately. This action cannot be undone.",
        tone: "red",
        prompt: "to confirm revocation",
        confirmLabel: "Yes, Revoke License",
        pendingLabel: "Revoking License...",
        success: "License revoked successfully",
        fallback: "Failed to revoke license",
      }}
    />
  );
}

function ValueBox({ children }: { children: string }) {
  return <code className="bg-muted flex-1 rounded px-2 py-1 font-mono text-sm break-all">{children}</code>;
}

export function LicenseDetailsDialog({ isOpen, onOpenChange, license }: LicenseDialogProps) {
  const productName = useProductName(license?.product_id);
  const policyName = usePolicyName(license?.policy);
  // The owner as the table names it: from the short user list, else asked for by id.
  const { email: owner } = useUserEmail(license?.owner_id);
  if (!license) return null;
  const permissions = license.permissions ?? [];
  const limits = [
    ["Max Machines", license.max_machines],
    ["Max Cores", license.max_cores],
    ["Max Processes", license.max_processes],
    ["Max Users", license.max_users],
  ] as const;
  return (
    <DetailsDialog
      open={isOpen}
      onOpenChange={onOpenChange}
      title="License Details"
      description="View detailed information about this license."
      className="max-w-4xl"
    >
      <DetailField label="License Name">
        <div className="text-sm">{licenseDisplayName(license)}</div>
      </DetailField>
      <DetailField label="License Key">
        <div className="flex items-center gap-2">
          {license.key ? (
            <>
              <ValueBox>{license.key}</ValueBox>
              <CopyButton
                value={license.key}
                label="Copy license key"
                successText="License key copied to clipboard"
                failureText="Failed to copy license key"
              />
            </>
          ) : (
            <>
              <span className="text-muted-foreground flex-1 text-sm">License key is redacted</span>
              <Button variant="ghost" className="size-8 p-0" disabled aria-label="Copy license key">
                <CopyIcon className="size-4" />
              </Button>
            </>
          )}
        </div>
      </DetailField>
      <DetailField label="License ID">
        <div className="flex items-center gap-2">
          <ValueBox>{license.id}</ValueBox>
          <CopyButton
            value={license.id}
            label="Copy license ID"
            successText="License ID copied to clipboard"
            failureText="Failed to copy License ID"
          />
        </div>
      </DetailField>
      <div className="grid grid-cols-2 gap-4">
        <DetailField label="Product">
          <Badge variant="secondary">{productName}</Badge>
        </DetailField>
        <DetailField label="Policy">
          <Badge variant="secondary">{policyName}</Badge>
        </DetailField>
      </div>
      <DetailField label="User">
        <div className="text-sm">{owner}</div>
      </DetailField>
      <DetailField label="Status">
        <LicenseStatusBadges license={license} label={capitalizeWords} />
      </DetailField>
      <div className="grid grid-cols-2 gap-4">
        <DetailField label="Expiry">
          <div className="text-sm">{formatExpiry(license.expiry)}</div>
        </DetailField>
        <DetailField label="Uses">
          <div className="text-sm">{formatUsage(license.uses, license.max_uses)}</div>
        </DetailField>
      </div>
      <div className="grid grid-cols-2 gap-4">
        {limits.map(([label, value]) => (
          <DetailField key={label} label={label}>
            <div className="text-sm">{limitText(value)}</div>
          </DetailField>
        ))}
      </div>
      {permissions.length > 0 && (
        <DetailField label="Permissions">
          <div className="flex flex-wrap gap-1">
            {permissions.map((permission) => (
              <Badge key={permission} variant="outline" className="text-xs">
                {permission}
              </Badge>
            ))}
          </div>
        </DetailField>
      )}
      <MetadataDetail value={license.metadata} />
    </DetailsDialog>
  );
}
