import { ActivityIcon, AlertCircleIcon, RefreshCwIcon } from "lucide-react";
import { useMemo, type ReactNode } from "react";
import type { WebhookEventResponse } from "@/bindings";
import { Alert, AlertDescription, AlertTitle } from "@/kit/alert";
import { Button } from "@/kit/button";
import { carriedMessage, ListPage, RecordTable, TableSkeleton, type ListPaging } from "@/screens/kit";
import { webhookEventColumns } from "./columns";
import { useWebhookEventActions, useWebhookEventDialogs, useWebhookEvents } from "./data";
import { DeleteWebhookEventDialog, WebhookEventDetailsDialog } from "./dialogs";

export function WebhookEventsTable({
  webhookEvents,
  onViewWebhookEvent,
  onDeleteWebhookEvent,
  headerAction,
  isFetching = false,
  ...paging
}: {
  webhookEvents: WebhookEventResponse[];
  onViewWebhookEvent: (event: WebhookEventResponse) => void;
  onDeleteWebhookEvent: (event: WebhookEventResponse) => void;
  headerAction?: ReactNode;
  isFetching?: boolean;
} & ListPaging) {
  const { retryWebhookEvent } = useWebhookEventActions();
  // Built once: the running retry is read by the open row menu itself.
  const columns = useMemo(
    () =>
      webhookEventColumns({
        onViewWebhookEvent,
        onDeleteWebhookEvent,
        retryWebhookEvent: (id) => void retryWebhookEvent(id),
      }),
    [onViewWebhookEvent, onDeleteWebhookEvent, retryWebhookEvent],
  );
  return (
    <RecordTable
      title="All Webhook Events"
      description="View and manage webhook event delivery attempts"
      headerAction={headerAction}
      columns={columns}
      rows={webhookEvents}
      getRowId={(event) => event.id}
      isFetching={isFetching}
      {...paging}
      empty={{
        icon: ActivityIcon,
        title: "No webhook events found",
        text: "No webhook events have been triggered yet. Events will appear here when they are sent to your webhook endpoints.",
      }}
      loadingMoreText="Loading more webhook events..."
    />
  );
}

export function WebhookEventsTableSkeleton() {
  return <TableSkeleton cells={["stack", "badge", "bar", "badge", "bar"]} rows={5} />;
}

export function WebhookEventsErrorAlert({ error, onRetry }: { error: unknown; onRetry?: () => void }) {
  return (
    <Alert variant="destructive">
      <AlertCircleIcon />
      <AlertTitle>Error loading webhook events</AlertTitle>
      <AlertDescription>
        <p>{carriedMessage(error, "An unexpected error occurred")}</p>
        {onRetry && (
          <Button variant="outline" size="sm" className="mt-2 h-8" onClick={onRetry}>
            <RefreshCwIcon />
            Try again
          </Button>
        )}
      </AlertDescription>
    </Alert>
  );
}

export function WebhookEventsPage() {
  const list = useWebhookEvents();
  const { webhookEvents, isInitialLoading, isFetching, error, isFetchingNextPage, hasNextPage, fetchNextPage } = list;
  const { dialogState, selectedWebhookEvent, handlers, closeAllDialogs } = useWebhookEventDialogs();
  const closeOnHide = (open: boolean) => {
    if (!open) closeAllDialogs();
  };
  return (
    <ListPage
      title="Webhook Events"
      isInitialLoading={isInitialLoading}
      error={error}
      skeleton={<WebhookEventsTableSkeleton />}
      // Starts the page afresh: query cache and atoms included.
      errorView={<WebhookEventsErrorAlert error={error} onRetry={() => window.location.reload()} />}
    >
      <WebhookEventsTable
        webhookEvents={webhookEvents}
        onViewWebhookEvent={handlers.handleViewWebhookEvent}
        onDeleteWebhookEvent={handlers.handleDeleteWebhookEvent}
        isFetching={isFetching}
        isFetchingNextPage={isFetchingNextPage}
        hasNextPage={hasNextPage}
        onLoadMore={fetchNextPage}
        nextPageError={list.nextPageError}
        onRetry={list.retryNextPage}
      />
      <WebhookEventDetailsDialog
        isOpen={dialogState.view}
        onOpenChange={closeOnHide}
        webhookEvent={selectedWebhookEvent}
      />
      <DeleteWebhookEventDialog
        isOpen={dialogState.delete}
        onOpenChange={closeOnHide}
        webhookEvent={selectedWebhookEvent}
      />
    </ListPage>
  );
}

export default WebhookEventsPage;
