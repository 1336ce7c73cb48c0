import { useAtomValue } from "jotai";
import { useMemo } from "react";
import type { ListUsersFiltersDto, UpdateUserRequestDto, UserResponse } from "@/bindings";
import { recordMutationAtom } from "@/data/mutation";
import { endlessListAtom, filtersAtom, firstPageAtom, useEndlessList, useFilters, useRecordList } from "@/data/records";
import { createEntityDialogAtoms } from "@/lib/entityDialogAtoms";
import { useDialogs } from "@/screens/kit";

export const DEFAULT_PAGE_SIZE = 20;

export const USER_FILTER_DEFAULTS: ListUsersFiltersDto = {
  limit: DEFAULT_PAGE_SIZE,
  page_size: null,
  page_number: null,
  page_cursor: null,
  status: null,
  assigned: null,
  product: null,
  group: null,
  roles: null,
  metadata: null,
};

/** One filter record for the whole run: it outlives the screen and account switches. */
export const userFiltersAtom = filtersAtom(USER_FILTER_DEFAULTS);

export function userPageSize(filters: ListUsersFiltersDto): number {
  return filters.limit ? filters.limit : DEFAULT_PAGE_SIZE;
}

// Unset, empty and false all mean "no filter" to the list.
const setOrNull = <T>(value: T | null | undefined): T | null =>
  value === undefined || value === null || value === "" || value === false ? null : value;

/** The input of one page of the endless list. */
export function userPageInput(filters: ListUsersFiltersDto, pageNumber: number): ListUsersFiltersDto {
  const size = userPageSize(filters);
  return {
    limit: size,
    page_size: size,
    page_number: pageNumber,
    page_cursor: null,
    status: setOrNull(filters.status),
    assigned: setOrNull(filters.assigned),
    product: setOrNull(filters.product),
    group: setOrNull(filters.group),
    roles: setOrNull(filters.roles),
    metadata: setOrNull(filters.metadata),
  };
}

const userLists = { lists: ["user.list_users" as const] };

export const createUserMutationAtom = recordMutationAtom({
  procedure: "user.create_user",
  event: "User Created",
  failureText: "User creation failed:",
  ...userLists,
});

export interface UserUpdate {
  userId: string;
  data: UpdateUserRequestDto;
}

export const updateUserMutationAtom = recordMutationAtom({
  procedure: "user.update_user",
  input: ({ userId, data }: UserUpdate): [string, UpdateUserRequestDto] => [userId, data],
  event: "User Updated",
  failureText: "User update failed:",
  ...userLists,
});

export const deleteUserMutationAtom = recordMutationAtom({
  procedure: "user.delete_user",
  event: "User Deleted",
  failureText: "User deletion failed:",
  ...userLists,
});

export const banUserMutationAtom = recordMutationAtom({
  procedure: "user.ban_user",
  event: "User Banned",
  failureText: "User ban failed:",
  ...userLists,
});

export const unbanUserMutationAtom = recordMutationAtom({
  procedure: "user.unban_user",
  event: "User Unbanned",
  failureText: "User unban failed:",
  ...userLists,
});

export const userDialogAtoms = createEntityDialogAtoms<UserResponse>("users");

/** The plain list: the filter record sent unchanged; the previous rows stand in while a new key loads. */
const userPages = {
  procedure: "user.list_users" as const,
  filtersAtom: userFiltersAtom,
  pageInput: (filters: ListUsersFiltersDto, pageNumber: number) => userPageInput(filters, pageNumber),
  pageSize: userPageSize,
};

/** The plain list: the first page under the filters. */
export const usersQueryAtom = firstPageAtom(userPages);

export const infiniteUsersQueryAtom = endlessListAtom(userPages);

function useUserMutations() {
  return {
    createUser: useAtomValue(createUserMutationAtom),
    updateUser: useAtomValue(updateUserMutationAtom),
    deleteUser: useAtomValue(deleteUserMutationAtom),
    banUser: useAtomValue(banUserMutationAtom),
    unbanUser: useAtomValue(unbanUserMutationAtom),
  };
}

/** The plain list with the filters and the five changes; the dialogs work through it. */
export function useUsers() {
  const { rows, count, ...list } = useRecordList(usersQueryAtom);
  const filters = useFilters(userFiltersAtom, USER_FILTER_DEFAULTS);
  return { users: rows, usersCount: count, ...list, ...filters, ...useUserMutations() };
}

/** The endless list the page shows. */
export function useInfiniteUsers() {
  const { rows, count, ...list } = useEndlessList(infiniteUsersQueryAtom);
  const filters = useFilters(userFiltersAtom, USER_FILTER_DEFAULTS);
  return { users: rows, usersCount: count, ...list, ...filters, ...useUserMutations() };
}

export function useUserDialogs() {
  const dialogs = useDialogs(userDialogAtoms);
  const { openCreate, openView, openEdit, openDelete, openCustom, closeAll } = dialogs;
  // The same handlers on every render: the table builds its columns from them once.
  const handlers = useMemo(
    () => ({
      handleCreateUser: openCreate,
      handleViewUser: openView,
      handleEditUser: openEdit,
      handleDeleteUser: openDelete,
      handleBanUser: (user: UserResponse) => openCustom("ban", user),
      handleUnbanUser: (user: UserResponse) => openCustom("unban", user),
      closeAllDialogs: closeAll,
    }),
    [openCreate, openView, openEdit, openDelete, openCustom, closeAll],
  );
  return {
    dialogState: dialogs.dialogState,
    selectedUser: dialogs.selected,
    /** For every dialog: closing one closes all and clears the selection. */
    onOpenChange: dialogs.onOpenChange,
    handlers,
  };
}
