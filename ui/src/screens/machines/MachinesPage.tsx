import { AlertCircleIcon, MonitorIcon, PlusIcon, RotateCcwIcon } from "lucide-react";
import { useMemo, type ReactNode } from "react";
import type { MachineResponse } from "@/bindings";
import type { CallFailure } from "@/data/rpcError";
import { Alert, AlertDescription } from "@/kit/alert";
import { Button } from "@/kit/button";
import { useProductChoices } from "@/screens/products/choices";
import {
  ActiveFilterBadge,
  countActiveFilters,
  FilterSelect,
  labelledOptions,
  ListPage,
  RecordTable,
  TableSkeleton,
} from "@/screens/kit";
import { machineColumns, type MachineRowHandlers } from "./columns";
import { useInfiniteMachines, useMachineDialogs } from "./data";
import {
  AddMachineDialog,
  DeactivateMachineDialog,
  EditMachineDialog,
  MachineDetailsDialog,
  ResetHeartbeatDialog,
} from "./dialogs";

export interface MachineFiltersProps {
  selectedProductId: string | null;
  onProductFilter: (productId: string | null) => void;
  onClearFilters: () => void;
}

export function MachineFilters({ selectedProductId, onProductFilter, onClearFilters }: MachineFiltersProps) {
  // Every product of the account, a shared name told apart by its code or id.
  const options = labelledOptions(useProductChoices().options);
  const { handleCreateMachine } = useMachineDialogs().handlers;
  return (
    <div className="flex items-center gap-2">
      <FilterSelect
        value={selectedProductId}
        onChange={onProductFilter}
        options={options}
        allLabel="All Products"
        placeholder="Filter by product"
      />
      <ActiveFilterBadge count={countActiveFilters([selectedProductId])} onClear={onClearFilters} />
      <Button size="sm" className="min-w-[120px]" onClick={handleCreateMachine}>
        <PlusIcon />
        Add Machine
      </Button>
    </div>
  );
}

export interface MachinesTableProps extends MachineRowHandlers {
  machines: MachineResponse[];
  headerAction?: ReactNode;
  isFetching?: boolean;
  isFetchingNextPage?: boolean;
  hasNextPage?: boolean;
  onLoadMore?: () => void;
  /** A further page that failed (its rows stay), and asking for it again. */
  nextPageError?: CallFailure | null;
  onRetry?: () => void;
}

export function MachinesTable({
  machines,
  headerAction,
  isFetching = false,
  isFetchingNextPage,
  hasNextPage,
  onLoadMore,
  nextPageError,
  onRetry,
  ...handlers
}: MachinesTableProps) {
  const { onViewMachine, onEditMachine, onDeactivateMachine, onResetHeartbeat } = handlers;
  const columns = useMemo(
    () => machineColumns({ onViewMachine, onEditMachine, onDeactivateMachine, onResetHeartbeat }),
    [onViewMachine, onEditMachine, onDeactivateMachine, onResetHeartbeat],
  );
  return (
    <RecordTable
      title="All Machines"
      description="Manage and monitor activated machines across your licenses"
      headerAction={headerAction}
      columns={columns}
      rows={machines}
      getRowId={(machine) => machine.id}
      isFetching={isFetching}
      isFetchingNextPage={isFetchingNextPage}
      hasNextPage={hasNextPage}
      onLoadMore={onLoadMore}
      nextPageError={nextPageError}
      onRetry={onRetry}
      empty={{
        icon: MonitorIcon,
        title: "No machines found",
        text: "No machines have been activated yet. Machines will appear here when they are activated through your licensing system.",
      }}
      loadingMoreText="Loading more machines..."
    />
  );
}

export function MachinesTableSkeleton() {
  return <TableSkeleton cells={["stack", "badge", "bar", "badge", "bar", "stack"]} rows={5} />;
}

export function MachinesErrorAlert({ error, onRetry }: { error: unknown; onRetry?: () => void }) {
  const message = (error as { message?: unknown } | null)?.message;
  return (
    <Alert variant="destructive" className="mx-auto max-w-md">
      <AlertCircleIcon />
      <AlertDescription className="flex items-center justify-between gap-2">
        <span>{typeof message === "string" && message ? message : "An error occurred while loading machines"}</span>
        {onRetry && (
          <Button variant="outline" size="sm" onClick={onRetry}>
            <RotateCcwIcon />
            Retry
          </Button>
        )}
      </AlertDescription>
    </Alert>
  );
}

export function MachinesPage() {
  const list = useInfiniteMachines();
  // A dialog reporting that it opened changes nothing; one that closed closes them all.
  const { dialogState, selectedMachine, handlers, onOpenChange } = useMachineDialogs();

  return (
    <ListPage
      title="Machines"
      isInitialLoading={list.isInitialLoading}
      error={list.error}
      skeleton={<MachinesTableSkeleton />}
      errorView={<MachinesErrorAlert error={list.error} onRetry={() => window.location.reload()} />}
    >
      <MachinesTable
        machines={list.machines}
        onViewMachine={handlers.handleViewMachine}
        onEditMachine={handlers.handleEditMachine}
        onDeactivateMachine={handlers.handleDeactivateMachine}
        onResetHeartbeat={handlers.handleResetHeartbeat}
        headerAction={
          <MachineFilters
            selectedProductId={list.selectedProductId}
            onProductFilter={list.setProductFilter}
            onClearFilters={list.clearFilters}
          />
        }
        isFetching={list.isFetching}
        isFetchingNextPage={list.isFetchingNextPage}
        hasNextPage={list.hasNextPage}
        onLoadMore={list.fetchNextPage}
        nextPageError={list.nextPageError}
        onRetry={list.retryNextPage}
      />
      <AddMachineDialog isOpen={dialogState.create} onOpenChange={onOpenChange} />
      <MachineDetailsDialog isOpen={dialogState.view} onOpenChange={onOpenChange} machine={selectedMachine} />
      <EditMachineDialog isOpen={dialogState.edit} onOpenChange={onOpenChange} machine={selectedMachine} />
      <DeactivateMachineDialog isOpen={dialogState.delete} onOpenChange={onOpenChange} machine={selectedMachine} />
      <ResetHeartbeatDialog
        isOpen={!!dialogState.reset_heartbeat}
        onOpenChange={onOpenChange}
        machine={selectedMachine}
      />
    </ListPage>
  );
}

export default MachinesPage;
