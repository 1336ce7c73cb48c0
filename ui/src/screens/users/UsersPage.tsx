import { AlertCircleIcon, UsersIcon } from "lucide-react";
import { useMemo, type ReactNode } from "react";
import type { UserResponse } from "@/bindings";
import type { CallFailure } from "@/data/rpcError";
import { Alert, AlertDescription } from "@/kit/alert";
import { ListPage, RecordTable, TableSkeleton } from "@/screens/kit";
import { userColumns, type UserRowHandlers } from "./columns";
import { useInfiniteUsers, useUserDialogs } from "./data";
import {
  AddUserButton,
  BanUserDialog,
  CreateUserDialog,
  DeleteUserDialog,
  EditUserDialog,
  UnbanUserDialog,
  UserDetailsDialog,
} from "./dialogs";

export interface UsersTableProps extends UserRowHandlers {
  users: UserResponse[];
  headerAction?: ReactNode;
  isFetching?: boolean;
  isFetchingNextPage?: boolean;
  hasNextPage?: boolean;
  onLoadMore?: () => void;
  /** A further page that failed (its rows stay), and asking for it again. */
  nextPageError?: CallFailure | null;
  onRetry?: () => void;
}

export function UsersTable({
  users,
  headerAction,
  isFetching = false,
  isFetchingNextPage,
  hasNextPage,
  onLoadMore,
  nextPageError,
  onRetry,
  onViewUser,
  onEditUser,
  onDeleteUser,
  onBanUser,
  onUnbanUser,
}: UsersTableProps) {
  const columns = useMemo(
    () => userColumns({ onViewUser, onEditUser, onDeleteUser, onBanUser, onUnbanUser }),
    [onViewUser, onEditUser, onDeleteUser, onBanUser, onUnbanUser],
  );
  return (
    <RecordTable
      title="All Users"
      description="Manage and monitor all your users"
      headerAction={headerAction}
      columns={columns}
      rows={users}
      getRowId={(user) => user.id}
      isFetching={isFetching}
      isFetchingNextPage={isFetchingNextPage}
      hasNextPage={hasNextPage}
      onLoadMore={onLoadMore}
      nextPageError={nextPageError}
      onRetry={onRetry}
      empty={{
        icon: UsersIcon,
        title: "No users found",
        text: "Get started by creating your first user to manage access to your products.",
      }}
      loadingMoreText="Loading more users..."
    />
  );
}

export function UsersTableSkeleton() {
  return <TableSkeleton cells={["stack", "badge", "badge", "bar", "stack"]} rows={5} />;
}

export function UsersErrorAlert({ error }: { error: unknown }) {
  const message = (error as { message?: unknown } | null)?.message;
  return (
    <Alert variant="destructive">
      <AlertCircleIcon />
      <AlertDescription>
        Failed to load users: {typeof message === "string" && message ? message : "Unknown error"}
      </AlertDescription>
    </Alert>
  );
}

export function UsersPage() {
  const list = useInfiniteUsers();
  const { dialogState, selectedUser, handlers, onOpenChange } = useUserDialogs();

  return (
    <ListPage
      title="Users"
      isInitialLoading={list.isLoading}
      error={list.error}
      skeleton={<UsersTableSkeleton />}
      errorView={<UsersErrorAlert error={list.error} />}
    >
      <UsersTable
        users={list.users}
        onViewUser={handlers.handleViewUser}
        onEditUser={handlers.handleEditUser}
        onDeleteUser={handlers.handleDeleteUser}
        onBanUser={handlers.handleBanUser}
        onUnbanUser={handlers.handleUnbanUser}
        headerAction={<AddUserButton />}
        isFetching={list.isFetching}
        isFetchingNextPage={list.isFetchingNextPage}
        hasNextPage={list.hasNextPage}
        onLoadMore={list.fetchNextPage}
        nextPageError={list.nextPageError}
        onRetry={list.retryNextPage}
      />
      <CreateUserDialog isOpen={dialogState.create} onOpenChange={onOpenChange} />
      <UserDetailsDialog isOpen={dialogState.view} onOpenChange={onOpenChange} user={selectedUser} />
      <EditUserDialog isOpen={dialogState.edit} onOpenChange={onOpenChange} user={selectedUser} />
      <DeleteUserDialog isOpen={dialogState.delete} onOpenChange={onOpenChange} user={selectedUser} />
      <BanUserDialog isOpen={!!dialogState.ban} onOpenChange={onOpenChange} user={selectedUser} />
      <UnbanUserDialog isOpen={!!dialogState.unban} onOpenChange={onOpenChange} user={selectedUser} />
    </ListPage>
  );
}

export default UsersPage;
