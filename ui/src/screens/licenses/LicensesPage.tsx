import { AlertCircleIcon, KeyIcon, PlusIcon } from "lucide-react";
import { useEffect, useState } from "react";
import type { LicenseResponse } from "@/bindings";
import type { CallFailure } from "@/data/rpcError";
import { Alert, AlertDescription } from "@/kit/alert";
import { Button } from "@/kit/button";
import { Input } from "@/kit/input";
import {
  ActiveFilterBadge,
  carriedMessage,
  countActiveFilters,
  FilterSelect,
  labelledOptions,
  ListPage,
  RecordTable,
  TableSkeleton,
} from "@/screens/kit";
import { usePolicyChoices } from "@/screens/policies/choices";
import { useProductChoices } from "@/screens/products/choices";
import { useLicenseColumns, type LicenseRowHandlers } from "./columns";
import { licenseStatusOptions, useInfiniteLicenses, useLicenseDialogs } from "./data";
import {
  CreateLicenseDialog,
  DeleteLicenseDialog,
  EditLicenseDialog,
  LicenseDetailsDialog,
  RevokeLicenseDialog,
} from "./dialogs";


export interface LicenseFiltersProps {
  selectedProductId: string | null;
  selectedPolicyId: string | null;
  selectedStatus: string | null;
  selectedUserId: string | null;
  onProductFilter: (id: string | null) => void;
  onPolicyFilter: (id: string | null) => void;
  onStatusFilter: (status: string | null) => void;
  onUserFilter: (user: string | null) => void;
  onClearFilters: () => void;
}

export function LicenseFilters(props: LicenseFiltersProps) {
  // Every product and policy, not the first page of each: a filter must reach older records too.
  const products = useProductChoices().options;
  const policies = usePolicyChoices().options;
  const [userText, setUserText] = useState(props.selectedUserId ?? "");
  useEffect(() => setUserText(props.selectedUserId ?? ""), [props.selectedUserId]);
  const selects = [
    {
      value: props.selectedProductId,
      onChange: props.onProductFilter,
      options: labelledOptions(products),
      allLabel: "All Products",
      placeholder: "Filter by product",
    },
    {
      value: props.selectedPolicyId,
      onChange: props.onPolicyFilter,
      options: labelledOptions(policies),
      allLabel: "All Policies",
      placeholder: "Filter by policy",
    },
    {
      value: props.selectedStatus,
      onChange: props.onStatusFilter,
      options: licenseStatusOptions,
      allLabel: "All Statuses",
      placeholder: "Filter by status",
    },
  ];
  const active = countActiveFilters([
    props.selectedProductId,
    props.selectedPolicyId,
    props.selectedStatus,
    props.selectedUserId,
  ]);
  return (
    // One row under the list's title, each control taking its share of the card's width: in the
    // smallest window the filters take one line and leave the rows the room.
    <div className="flex items-center gap-2" data-slot="license-filters">
      <Input
        className="h-8 max-w-[220px] min-w-0 flex-1 text-ellipsis"
        placeholder="Filter by User ID (Press Enter)"
        aria-label="Filter by user"
        value={userText}
        onChange={(e) => setUserText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key !== "Enter") return;
          const text = userText.trim();
          props.onUserFilter(text === "" ? null : text);
        }}
      />
      {selects.map((select) => (
        <FilterSelect key={select.placeholder} {...select} className="max-w-[220px] min-w-0 flex-1" />
      ))}
      <ActiveFilterBadge count={active} onClear={props.onClearFilters} />
    </div>
  );
}

export interface LicensesTableProps extends LicenseRowHandlers {
  licenses: LicenseResponse[];
  headerAction?: React.ReactNode;
  /** The filter bar, in a row of its own under the title. */
  toolbar?: React.ReactNode;
  isFetching: boolean;
  isFetchingNextPage?: boolean;
  hasNextPage?: boolean;
  onLoadMore?: () => void;
  /** A further page that failed (its rows stay), and asking for it again. */
  nextPageError?: CallFailure | null;
  onRetry?: () => void;
}

export function LicensesTable({
  licenses,
  onViewLicense,
  onEditLicense,
  onDeleteLicense,
  onRevokeLicense,
  headerAction,
  toolbar,
  isFetching,
  isFetchingNextPage,
  hasNextPage,
  onLoadMore,
  nextPageError,
  onRetry,
}: LicensesTableProps) {
  const columns = useLicenseColumns({ onViewLicense, onEditLicense, onDeleteLicense, onRevokeLicense });
  return (
    <RecordTable
      title="All Licenses"
      description="Manage and monitor all your product licenses"
      headerAction={headerAction}
      toolbar={toolbar}
      columns={columns}
      rows={licenses}
      getRowId={(license) => license.id}
      isFetching={isFetching}
      isFetchingNextPage={isFetchingNextPage}
      hasNextPage={hasNextPage}
      onLoadMore={onLoadMore}
      nextPageError={nextPageError}
      onRetry={onRetry}
      empty={{
        icon: KeyIcon,
        title: "No licenses found",
        text: "Get started by creating your first license to manage access to your products.",
      }}
      loadingMoreText="Loading more licenses..."
    />
  );
}

export function LicensesTableSkeleton() {
  return <TableSkeleton cells={["stack", "badge", "bar", "bar", "bar", "bar", "bar"]} rows={5} />;
}

export function LicensesErrorAlert({ error }: { error: unknown }) {
  return (
    <div className="flex h-full items-center justify-center p-6">
      <Alert variant="destructive" className="max-w-md">
        <AlertCircleIcon />
        <AlertDescription>{carriedMessage(error, "An error occurred while loading licenses")}</AlertDescription>
      </Alert>
    </div>
  );
}

export default function LicensesPage() {
  const list = useInfiniteLicenses();
  const { dialogState, selectedLicense, handlers } = useLicenseDialogs();
  const onOpenChange = (open: boolean) => {
    if (!open) handlers.closeAllDialogs();
  };
  return (
    <ListPage
      title="Licenses"
      isInitialLoading={list.isInitialLoading}
      error={list.error}
      skeleton={<LicensesTableSkeleton />}
      errorView={<LicensesErrorAlert error={list.error} />}
    >
      <LicensesTable
        licenses={list.licenses}
        onViewLicense={handlers.handleViewLicense}
        onEditLicense={handlers.handleEditLicense}
        onDeleteLicense={handlers.handleDeleteLicense}
        onRevokeLicense={handlers.handleRevokeLicense}
        isFetching={list.isFetching}
        isFetchingNextPage={list.isFetchingNextPage}
        hasNextPage={list.hasNextPage}
        onLoadMore={list.fetchNextPage}
        nextPageError={list.nextPageError}
        onRetry={list.retryNextPage}
        toolbar={
          <LicenseFilters
            selectedProductId={list.selectedProductId}
            selectedPolicyId={list.selectedPolicyId}
            selectedStatus={list.selectedStatus}
            selectedUserId={list.selectedUserId}
            onProductFilter={list.setProductFilter}
            onPolicyFilter={list.setPolicyFilter}
            onStatusFilter={list.setStatusFilter}
            onUserFilter={list.setUserFilter}
            onClearFilters={list.clearFilters}
          />
        }
        headerAction={
          <Button size="sm" className="min-w-[120px]" onClick={handlers.handleCreateLicense}>
            <PlusIcon />
            Add License
          </Button>
        }
      />
      <CreateLicenseDialog isOpen={!!dialogState.create} onOpenChange={onOpenChange} />
      <LicenseDetailsDialog isOpen={!!dialogState.view} onOpenChange={onOpenChange} license={selectedLicense} />
      <EditLicenseDialog isOpen={!!dialogState.edit} onOpenChange={onOpenChange} license={selectedLicense} />
      <DeleteLicenseDialog isOpen={!!dialogState.delete} onOpenChange={onOpenChange} license={selectedLicense} />
      <RevokeLicenseDialog isOpen={!!dialogState.revoke} onOpenChange={onOpenChange} license={selectedLicense} />
    </ListPage>
  );
}


