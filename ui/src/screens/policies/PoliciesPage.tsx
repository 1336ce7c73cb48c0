import { PlusIcon, ShieldIcon } from "lucide-react";
import { useMemo, type ReactNode } from "react";
import type { PolicyResponse } from "@/bindings";
import type { CallFailure } from "@/data/rpcError";
import { Button } from "@/kit/button";
import { ErrorCard, FilterSelect, labelledOptions, ListPage, RecordTable, TableSkeleton } from "@/screens/kit";
import { useProductChoices } from "@/screens/products/choices";
import { policyColumns, type PolicyRowHandlers } from "./columns";
import { useInfinitePolicies, usePolicyDialogs } from "./data";
import { CreatePolicyDialog, DeletePolicyDialog, EditPolicyDialog, PolicyDetailsDialog } from "./dialogs";

export function PolicyFilters({
  selectedProductId,
  onProductFilter,
}: {
  selectedProductId: string | null;
  onProductFilter: (productId: string | null) => void;
}) {
  const products = useProductChoices().options;
  const { handlers } = usePolicyDialogs();
  return (
    <div className="flex items-center gap-2">
      <FilterSelect
        value={selectedProductId}
        onChange={onProductFilter}
        options={labelledOptions(products)}
        allLabel="All Products"
        placeholder="Filter by product"
      />
      <Button size="sm" className="min-w-[120px]" onClick={handlers.handleCreatePolicy}>
        <PlusIcon />
        Add Policy
      </Button>
    </div>
  );
}

export interface PoliciesTableProps extends PolicyRowHandlers {
  policies: PolicyResponse[];
  headerAction?: ReactNode;
  isFetching: boolean;
  isFetchingNextPage: boolean;
  hasNextPage: boolean;
  onLoadMore?: () => void;
  /** A further page that failed (its rows stay), and asking for it again. */
  nextPageError?: CallFailure | null;
  onRetry?: () => void;
}

export function PoliciesTable({ policies, onViewPolicy, onEditPolicy, onDeletePolicy, ...table }: PoliciesTableProps) {
  const columns = useMemo(
    () => policyColumns({ onViewPolicy, onEditPolicy, onDeletePolicy }),
    [onViewPolicy, onEditPolicy, onDeletePolicy],
  );
  return (
    <RecordTable
      title="All Policies"
      description="Manage and monitor all your license policies"
      columns={columns}
      rows={policies}
      getRowId={(p) => p.id}
      empty={{
        icon: ShieldIcon,
        title: "No policies found",
        text: "Get started by creating your first policy to define license restrictions and terms.",
      }}
      loadingMoreText="Loading more policies..."
      endOfListText="End of policies"
      sentinel="third-last-row"
      {...table}
    />
  );
}

export function PoliciesTableSkeleton() {
  return <TableSkeleton cells={["stack", "badge", "bar", "bar", "bar", "bar", "stack"]} />;
}

export function PoliciesErrorCard({ error }: { error: unknown }) {
  return (
    <ErrorCard title="Error Loading Policies" description="There was a problem loading your policies" error={error} />
  );
}

export function PoliciesPage() {
  const list = useInfinitePolicies();
  const { dialogState, selectedPolicy, handlers, onOpenChange } = usePolicyDialogs();
  return (
    <ListPage
      title="Policies"
      isInitialLoading={list.isInitialLoading}
      error={list.error}
      skeleton={<PoliciesTableSkeleton />}
      errorView={<PoliciesErrorCard error={list.error} />}
    >
      <PoliciesTable
        policies={list.policies}
        onViewPolicy={handlers.handleViewPolicy}
        onEditPolicy={handlers.handleEditPolicy}
        onDeletePolicy={handlers.handleDeletePolicy}
        headerAction={
          <PolicyFilters selectedProductId={list.selectedProductId} onProductFilter={list.setProductFilter} />
        }
        isFetching={list.isFetching}
        isFetchingNextPage={list.isFetchingNextPage}
        hasNextPage={list.hasNextPage}
        onLoadMore={list.fetchNextPage}
        nextPageError={list.nextPageError}
        onRetry={list.retryNextPage}
      />
      <CreatePolicyDialog isOpen={dialogState.create} onOpenChange={onOpenChange} />
      <PolicyDetailsDialog isOpen={dialogState.view} onOpenChange={onOpenChange} policy={selectedPolicy} />
      <EditPolicyDialog isOpen={dialogState.edit} onOpenChange={onOpenChange} policy={selectedPolicy} />
      <DeletePolicyDialog isOpen={dialogState.delete} onOpenChange={onOpenChange} policy={selectedPolicy} />
    </ListPage>
  );
}

export default PoliciesPage;
