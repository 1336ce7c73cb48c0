import type { ColumnDef } from "@tanstack/react-table";
import {
  BanIcon,
  CopyIcon,
  EyeIcon,
  PauseIcon,
  PenIcon,
  PlayIcon,
  RotateCcwIcon,
  TrashIcon,
} from "lucide-react";
import { useMemo } from "react";
import { toast } from "sonner";
import type { LicenseResponse } from "@/bindings";
import { Badge } from "@/kit/badge";
import { cn } from "@/kit/cn";
import { CellText, copyText, menuColumn, sortable, type RowMenuEntry } from "@/screens/kit";
import {
  canDeleteLicense,
  canEditLicense,
  canReinstateLicense,
  canRenewLicense,
  canRevokeLicense,
  canSuspendLicense,
  licenseDisplayName,
  licenseExpiryText,
  licenseStatusBadges,
  machinesText,
  maskLicenseKey,
  tableBadgeLabel,
  type StatusBadge,
} from "./display";
import { usePolicyName, useProductName, useUserEmail } from "./owners";
import { quickActionRunningAtom, useRunQuickAction, type QuickAction } from "./quickActions";

/** The blue of the "Protected" badge; the other badges take their variant's colours. */
const PROTECTED_CLASS = "border-transparent bg-blue-100 text-blue-800 hover:bg-blue-200";

export function LicenseStatusBadges({
  license,
  label = tableBadgeLabel,
}: {
  license: Pick<LicenseResponse, "status" | "suspended" | "protected">;
  label?: (text: string) => string;
}) {
  return (
    // One line: every licence row is as high as the next, and the smallest window shows more of
    // them; a badge that does not fit is cut, its word on hover.
    <div className="flex min-w-0 gap-1">
      {licenseStatusBadges(license).map((badge: StatusBadge, index) => (
        <Badge
          key={badge.label}
          variant={badge.variant}
          // The status itself gives way last: the marks after it are cut first.
          className={cn("text-xs capitalize", index === 0 && "shrink-0", badge.label === "Protected" && PROTECTED_CLASS)}
        >
          {label(badge.label)}
        </Badge>
      ))}
    </div>
  );
}

export function LicenseUserCell({ userId }: { userId: string | null | undefined }) {
  const { email, isLoading } = useUserEmail(userId);
  if (isLoading) return <span className="text-muted-foreground text-sm">Loading...</span>;
  return <CellText text={email} className="text-sm" />;
}

function ProductCell({ productId }: { productId: string | null }) {
  return <CellText text={useProductName(productId)} />;
}

function PolicyCell({ policyId }: { policyId: string | null }) {
  return <CellText text={usePolicyName(policyId)} />;
}

async function copyLicenseKey(license: LicenseResponse) {
  if (!license.key) {
    toast("License key is hidden", { description: "Protected licenses do not expose their full key." });
    return;
  }
  try {
    await copyText(license.key);
    toast.success("License key copied to clipboard");
  } catch {
    toast.error("Failed to copy license key");
  }
}

export interface LicenseRowHandlers {
  onViewLicense: (license: LicenseResponse) => void;
  onEditLicense: (license: LicenseResponse) => void;
  onDeleteLicense: (license: LicenseResponse) => void;
  onRevokeLicense: (license: LicenseResponse) => void;
}

/** The row menu's items in order, each shown where its predicate holds. */
export function licenseMenuEntries(
  handlers: LicenseRowHandlers,
  run: Record<QuickAction, (license: LicenseResponse) => void>,
): RowMenuEntry<LicenseResponse>[] {
  return [
    { label: "Copy License Key", icon: CopyIcon, onSelect: (license) => void copyLicenseKey(license) },
    "separator",
    { label: "View Details", icon: EyeIcon, onSelect: handlers.onViewLicense },
    { label: "Edit License", icon: PenIcon, onSelect: handlers.onEditLicense, show: canEditLicense },
    "separator",
    {
      label: "Suspend",
      icon: PauseIcon,
      onSelect: run.suspend,
      show: canSuspendLicense,
      disabled: quickActionRunningAtom("suspend"),
    },
    {
      label: "Reinstate",
      icon: PlayIcon,
      onSelect: run.reinstate,
      show: canReinstateLicense,
      disabled: quickActionRunningAtom("reinstate"),
    },
    {
      label: "Renew",
      icon: RotateCcwIcon,
      onSelect: run.renew,
      show: canRenewLicense,
      disabled: quickActionRunningAtom("renew"),
    },
    { label: "Revoke", icon: BanIcon, onSelect: handlers.onRevokeLicense, show: canRevokeLicense },
    "separator",
    {
      label: "Delete License",
      icon: TrashIcon,
      onSelect: handlers.onDeleteLicense,
      show: canDeleteLicense,
      destructive: true,
    },
  ];
}

/**
 * The table's columns, built once per screen: the handlers and the quick actions keep their
 * identity, and the running actions are read by the open menu itself.
 */
export function useLicenseColumns({
  onViewLicense,
  onEditLicense,
  onDeleteLicense,
  onRevokeLicense,
}: LicenseRowHandlers): ColumnDef<LicenseResponse, unknown>[] {
  const suspend = useRunQuickAction("suspend");
  const reinstate = useRunQuickAction("reinstate");
  const renew = useRunQuickAction("renew");
  return useMemo(
    () =>
      licenseColumns(
        licenseMenuEntries(
          { onViewLicense, onEditLicense, onDeleteLicense, onRevokeLicense },
          {
            suspend: (license) => void suspend(license),
            reinstate: (license) => void reinstate(license),
            renew: (license) => void renew(license),
          },
        ),
      ),
    [onViewLicense, onEditLicense, onDeleteLicense, onRevokeLicense, suspend, reinstate, renew],
  );
}

// The smallest window holds the names' few words only without the machine limit, which the
// details show.
export function licenseColumns(menu: RowMenuEntry<LicenseResponse>[]): ColumnDef<LicenseResponse, unknown>[] {
  return [
    {
      id: "name",
      accessorFn: (license) => license.name,
      header: sortable("License"),
      meta: { grow: 1.6, minWidth: 8.25 },
      cell: ({ row }) => (
        <div className="flex flex-col">
          <CellText text={licenseDisplayName(row.original)} className="font-medium" />
          <CellText text={maskLicenseKey(row.original)} className="text-muted-foreground font-mono text-xs" />
        </div>
      ),
    },
    {
      id: "status",
      header: "Status",
      enableSorting: false,
      meta: { width: 11.5, minWidth: 7.25 },
      cell: ({ row }) => <LicenseStatusBadges license={row.original} />,
    },
    {
      id: "product",
      header: "Product",
      enableSorting: false,
      meta: { minWidth: 4.5 },
      cell: ({ row }) => <ProductCell productId={row.original.product_id} />,
    },
    {
      id: "policy",
      header: "Policy",
      enableSorting: false,
      meta: { minWidth: 4.5 },
      cell: ({ row }) => <PolicyCell policyId={row.original.policy} />,
    },
    {
      id: "user",
      header: "User",
      enableSorting: false,
      meta: { grow: 1.4, minWidth: 5 },
      cell: ({ row }) => <LicenseUserCell userId={row.original.owner_id} />,
    },
    {
      id: "max_machines",
      accessorFn: (license) => license.max_machines,
      header: sortable("Machines"),
      meta: { width: 6, minWidth: 5, dropBelow: 48 },
      cell: ({ row }) => <CellText text={machinesText(row.original.max_machines)} className="text-muted-foreground text-sm" />,
    },
    {
      id: "expiry",
      accessorFn: (license) => license.expiry,
      header: sortable("Expiry"),
      meta: { width: 7.5, minWidth: 6.5 },
      cell: ({ row }) => <CellText text={licenseExpiryText(row.original)} />,
    },
    menuColumn(menu),
  ];
}
