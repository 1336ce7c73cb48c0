import type { ColumnDef } from "@tanstack/react-table";
import { atom, useAtomValue, useSetAtom } from "jotai";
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
import { useCallback } from "react";
import { toast } from "sonner";
import type { LicenseResponse } from "@/bindings";
import { Badge } from "@/kit/badge";
import { cn } from "@/kit/cn";
import { copyText, menuColumn, sortable, type RowMenuEntry } from "@/screens/kit";
import {
  actionErrorText,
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
import { reinstateLicenseMutationAtom, renewLicenseMutationAtom, suspendLicenseMutationAtom } from "./data";
import { usePolicyName, useProductName, useUserEmail } from "./owners";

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
    <div className="flex flex-wrap gap-1">
      {licenseStatusBadges(license).map((badge: StatusBadge) => (
        <Badge
          key={badge.label}
          variant={badge.variant}
          className={cn("text-xs capitalize", badge.label === "Protected" && PROTECTED_CLASS)}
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
  return <span className="text-sm">{email}</span>;
}

function ProductCell({ productId }: { productId: string | null }) {
  return <span>{useProductName(productId)}</span>;
}

function PolicyCell({ policyId }: { policyId: string | null }) {
  return <span>{usePolicyName(policyId)}</span>;
}

/** Row actions that start at once; each is held while its call for that licence runs. */
type QuickAction = "suspend" | "reinstate" | "renew";

const runningActionsAtom = atom<ReadonlySet<string>>(new Set<string>());
const runningKey = (action: QuickAction, id: string) => `${action}:${id}`;

const quickActions = {
  suspend: {
    mutation: suspendLicenseMutationAtom,
    success: "License suspended successfully",
    consoleText: "Suspend license error:",
    fallback: "Failed to suspend license",
  },
  reinstate: {
    mutation: reinstateLicenseMutationAtom,
    success: "License reinstated successfully",
    consoleText: "Reinstate license error:",
    fallback: "Failed to reinstate license",
  },
  renew: {
    mutation: renewLicenseMutationAtom,
    success: "License renewed successfully",
    consoleText: "Renew license error:",
    fallback: "Failed to renew license",
  },
} as const;

/** Suspend, reinstate and renew: no confirmation, one call per licence at a time. */
export function useQuickLicenseAction(action: QuickAction) {
  const spec = quickActions[action];
  const { mutateAsync } = useAtomValue(spec.mutation);
  const running = useAtomValue(runningActionsAtom);
  const setRunning = useSetAtom(runningActionsAtom);
  const run = useCallback(
    async (license: LicenseResponse) => {
      const key = runningKey(action, license.id);
      let started = false;
      setRunning((current) => {
        if (current.has(key)) return current;
        started = true;
        return new Set(current).add(key);
      });
      if (!started) return;
      try {
        await mutateAsync(license.id);
        toast.success(spec.success);
      } catch (failure) {
        console.error(spec.consoleText, failure);
        toast.error(actionErrorText(failure, spec.fallback));
      } finally {
        setRunning((current) => {
          const next = new Set(current);
          next.delete(key);
          return next;
        });
      }
    },
    [action, mutateAsync, setRunning, spec],
  );
  const isRunning = useCallback(
    (license: LicenseResponse) => running.has(runningKey(action, license.id)),
    [action, running],
  );
  return { run, isRunning };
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
export function useLicenseMenuEntries(handlers: LicenseRowHandlers): RowMenuEntry<LicenseResponse>[] {
  const suspend = useQuickLicenseAction("suspend");
  const reinstate = useQuickLicenseAction("reinstate");
  const renew = useQuickLicenseAction("renew");
  return [
    { label: "Copy License Key", icon: CopyIcon, onSelect: (license) => void copyLicenseKey(license) },
    "separator",
    { label: "View Details", icon: EyeIcon, onSelect: handlers.onViewLicense },
    { label: "Edit License", icon: PenIcon, onSelect: handlers.onEditLicense, show: canEditLicense },
    "separator",
    { label: "Suspend", icon: PauseIcon, onSelect: suspend.run, show: canSuspendLicense, disabled: suspend.isRunning },
    {
      label: "Reinstate",
      icon: PlayIcon,
      onSelect: reinstate.run,
      show: canReinstateLicense,
      disabled: reinstate.isRunning,
    },
    { label: "Renew", icon: RotateCcwIcon, onSelect: renew.run, show: canRenewLicense, disabled: renew.isRunning },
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

export function licenseColumns(menu: RowMenuEntry<LicenseResponse>[]): ColumnDef<LicenseResponse, unknown>[] {
  return [
    {
      id: "name",
      accessorFn: (license) => license.name,
      header: sortable("License"),
      cell: ({ row }) => (
        <div className="flex flex-col">
          <span className="font-medium">{licenseDisplayName(row.original)}</span>
          <span className="text-muted-foreground font-mono text-xs">{maskLicenseKey(row.original)}</span>
        </div>
      ),
    },
    {
      id: "status",
      header: "Status",
      enableSorting: false,
      cell: ({ row }) => <LicenseStatusBadges license={row.original} />,
    },
    {
      id: "product",
      header: "Product",
      enableSorting: false,
      cell: ({ row }) => <ProductCell productId={row.original.product_id} />,
    },
    {
      id: "policy",
      header: "Policy",
      enableSorting: false,
      cell: ({ row }) => <PolicyCell policyId={row.original.policy} />,
    },
    {
      id: "user",
      header: "User",
      enableSorting: false,
      cell: ({ row }) => <LicenseUserCell userId={row.original.owner_id} />,
    },
    {
      id: "max_machines",
      accessorFn: (license) => license.max_machines,
      header: sortable("Machines"),
      cell: ({ row }) => <span className="text-muted-foreground text-sm">{machinesText(row.original.max_machines)}</span>,
    },
    {
      id: "expiry",
      accessorFn: (license) => license.expiry,
      header: sortable("Expiry"),
      cell: ({ row }) => licenseExpiryText(row.original),
    },
    menuColumn(menu),
  ];
}
