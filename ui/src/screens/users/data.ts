import { atom } from "jotai";
import type { ListUsersFiltersDto, UserResponse } from "@/bindings";
import { recordMutationAtom } from "@/data/mutation";
import { createEntityDialogAtoms } from "@/lib/entityDialogAtoms";

export const DEFAULT_PAGE_SIZE = 20;

export const USER_FILTER_DEFAULTS: ListUsersFiltersDto = {
  limit: DEFAULT_PAGE_SIZE,
  page_size: null,
  page_number: null,
  status: null,
  assigned: null,
  product: null,
  group: null,
  roles: null,
  metadata: null,
};

/** One filter record for the whole run: it outlives the screen and account switches. */
export const userFiltersAtom = atom<ListUsersFiltersDto>({ ...USER_FILTER_DEFAULTS });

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

export const updateUserMutationAtom = recordMutationAtom({
  procedure: "user.update_user",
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
