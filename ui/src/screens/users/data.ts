import { useAtomValue } from "jotai";
import { useMemo } from "react";
import type { ListUsersFiltersDto, UpdateUserRequestDto, UserResponse } from "@/bindings";
import { endlessList, filtersAtom, useEndlessList, useFilters } from "@/data/lists";
import { recordMutationAtom } from "@/data/mutation";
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

/** The endless list: pages of users under the filters. */
export const userList = endlessList<UserResponse>("user", userFiltersAtom);

const put = { changes: { kind: "user" as const, effect: "put" as const } };

export const createUserMutationAtom = recordMutationAtom({
  procedure: "user.create_user",
  event: "User Created",
  failureText: "User creation failed:",
  changes: { kind: "user", effect: "create" },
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
  ...put,
});

export const deleteUserMutationAtom = recordMutationAtom({
  procedure: "user.delete_user",
  event: "User Deleted",
  failureText: "User deletion failed:",
  changes: { kind: "user", effect: "remove" },
});

export const banUserMutationAtom = recordMutationAtom({
  procedure: "user.ban_user",
  event: "User Banned",
  failureText: "User ban failed:",
  ...put,
});

export const unbanUserMutationAtom = recordMutationAtom({
  procedure: "user.unban_user",
  event: "User Unbanned",
  failureText: "User unban failed:",
  ...put,
});

export const userDialogAtoms = createEntityDialogAtoms<UserResponse>("users");

/** The user changes, for the dialogs: no list is read for them. */
export function useUserMutations() {
  return {
    createUser: useAtomValue(createUserMutationAtom),
    updateUser: useAtomValue(updateUserMutationAtom),
    deleteUser: useAtomValue(deleteUserMutationAtom),
    banUser: useAtomValue(banUserMutationAtom),
    unbanUser: useAtomValue(unbanUserMutationAtom),
  };
}

/** The endless list the page shows. */
export function useInfiniteUsers() {
  const { rows, count, ...list } = useEndlessList(userList);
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
