import { AlertCircleIcon, PlusIcon, RefreshCwIcon, WebhookIcon } from "lucide-react";
import { useMemo, useState } from "react";
import type { WebhookEndpointResponse } from "@/bindings";
import { Button } from "@/kit/button";
import { cn } from "@/kit/cn";
import { carriedMessage, ListPage, RecordTable, TableSkeleton, type ListPaging } from "@/screens/kit";
import { webhookEndpointColumns, type EndpointRowHandlers } from "./columns";
import { useWebhookEndpoints } from "./data";
import {
  CreateWebhookEndpointDialog,
  DeleteWebhookEndpointDialog,
  EditWebhookEndpointDialog,
  WebhookEndpointDetailsDialog,
} from "./dialogs";

const TITLE = "Webhook Endpoints";

export function AddWebhookEndpointButton({ onCreateEndpoint }: { onCreateEndpoint: () => void }) {
  return (
    <Button size="sm" className="min-w-[120px]" onClick={onCreateEndpoint}>
      <PlusIcon />
      Add Endpoint
    </Button>
  );
}

export function WebhookEndpointsTable({
  webhookEndpoints,
  headerAction,
  isFetching = false,
  onViewEndpoint,
  onEditEndpoint,
  onDeleteEndpoint,
  ...paging
}: EndpointRowHandlers &
  ListPaging & {
    webhookEndpoints: WebhookEndpointResponse[];
    headerAction?: React.ReactNode;
    isFetching?: boolean;
  }) {
  const columns = useMemo(
    () => webhookEndpointColumns({ onViewEndpoint, onEditEndpoint, onDeleteEndpoint }),
    [onViewEndpoint, onEditEndpoint, onDeleteEndpoint],
  );
  return (
    <RecordTable
      title="All Webhook Endpoints"
      description="Manage your webhook endpoints for receiving events from Keygen"
      headerAction={headerAction}
      columns={columns}
      rows={webhookEndpoints}
      getRowId={(endpoint) => endpoint.id}
      isFetching={isFetching}
      {...paging}
      empty={{
        icon: WebhookIcon,
        title: "No webhook endpoints found",
        text: "You haven't created any webhook endpoints yet. Create your first one to start receiving events.",
      }}
      loadingMoreText="Loading more webhook endpoints..."
    />
  );
}

export function WebhookEndpointsTableSkeleton() {
  return <TableSkeleton cells={["stack", "badge", "badge", "bar"]} rows={5} />;
}

export function WebhookEndpointsErrorView({ error }: { error: unknown }) {
  const { refetch, isFetching } = useWebhookEndpoints();
  return (
    <div className="flex h-full flex-col items-center justify-center gap-3 p-8 text-center">
      <div className="bg-destructive/10 flex size-12 items-center justify-center rounded-full">
        <AlertCircleIcon className="text-destructive size-6" />
      </div>
      <h3 className="text-lg font-semibold">Failed to load webhook endpoints</h3>
      <p className="text-muted-foreground max-w-md text-sm">
        {carriedMessage(error, "An unexpected error occurred while fetching webhook endpoints.")}
      </p>
      <Button variant="outline" disabled={isFetching} onClick={() => void refetch()}>
        <RefreshCwIcon className={cn(isFetching && "animate-spin")} />
        Try Again
      </Button>
    </div>
  );
}

type DialogName = "create" | "view" | "edit" | "delete";

export function WebhookEndpointsPage() {
  const list = useWebhookEndpoints();
  const { webhookEndpoints, isLoading, isFetching, error, isFetchingNextPage, hasNextPage, fetchNextPage } = list;
  // Held by the page while it is shown: leaving the route starts the next visit closed.
  const [open, setOpen] = useState<Record<DialogName, boolean>>({
    create: false,
    view: false,
    edit: false,
    delete: false,
  });
  const [selected, setSelected] = useState<WebhookEndpointResponse | null>(null);

  const handlers: EndpointRowHandlers = useMemo(() => {
    const openFor = (name: DialogName) => (endpoint: WebhookEndpointResponse) => {
      setSelected(endpoint);
      setOpen((flags) => ({ ...flags, [name]: true }));
    };
    return { onViewEndpoint: openFor("view"), onEditEndpoint: openFor("edit"), onDeleteEndpoint: openFor("delete") };
  }, []);

  const closer = (name: DialogName) => (isOpen: boolean) => {
    if (isOpen) return;
    setOpen((flags) => ({ ...flags, [name]: false }));
    if (name !== "create") setSelected(null);
  };

  return (
    <ListPage
      title={TITLE}
      isInitialLoading={isLoading}
      error={error}
      skeleton={<WebhookEndpointsTableSkeleton />}
      errorView={<WebhookEndpointsErrorView error={error} />}
    >
      <WebhookEndpointsTable
        webhookEndpoints={webhookEndpoints}
        headerAction={
          <AddWebhookEndpointButton onCreateEndpoint={() => setOpen((flags) => ({ ...flags, create: true }))} />
        }
        isFetching={isFetching}
        isFetchingNextPage={isFetchingNextPage}
        hasNextPage={hasNextPage}
        onLoadMore={fetchNextPage}
        nextPageError={list.nextPageError}
        onRetry={list.retryNextPage}
        {...handlers}
      />
      <CreateWebhookEndpointDialog isOpen={open.create} onOpenChange={closer("create")} />
      <WebhookEndpointDetailsDialog isOpen={open.view} onOpenChange={closer("view")} endpoint={selected} />
      <EditWebhookEndpointDialog isOpen={open.edit} onOpenChange={closer("edit")} endpoint={selected} />
      <DeleteWebhookEndpointDialog isOpen={open.delete} onOpenChange={closer("delete")} endpoint={selected} />
    </ListPage>
  );
}

export default WebhookEndpointsPage;
