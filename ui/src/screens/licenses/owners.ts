// Owners are named by e-mail: from a short user list, else by asking for the one user. Products
// and policies are named from every record of their kind, else by asking for the one record.
import { atom, useAtomValue, type Atom } from "jotai";
import { atomWithQuery, queryClientAtom } from "jotai-tanstack-query";
import type { ListUsersFiltersDto, UserResponse } from "@/bindings";
import { activeAccountIdAtom } from "@/data/accounts";
import { queryKey } from "@/data/queryKeys";
import { droppedOnAccountChange, recordQueryAtom, sharedQuery } from "@/data/records";
import { rpcClient } from "@/data/rpcClient";
import { allPoliciesQueryAtom } from "@/screens/policies/choices";
import { allProductsQueryAtom } from "@/screens/products/choices";
import { UNKNOWN_POLICY, UNKNOWN_PRODUCT } from "./display";

const FIVE_MINUTES = 5 * 60 * 1000;

export const userLookupFiltersAtom = atom<ListUsersFiltersDto>({
  limit: 20,
  page_size: null,
  page_number: null,
  page_cursor: null,
  status: null,
  assigned: null,
  product: null,
  group: null,
  roles: null,
  metadata: null,
});

export const userLookupQueryAtom = recordQueryAtom({
  procedure: "user.list_users",
  params: (get) => get(userLookupFiltersAtom),
  placeholder: "empty-list",
});

/** One atom per key for the life of the page, so every cell of one id shares it. */
export function keyedAtoms<A>(make: (key: string) => A): (key: string) => A {
  const made = new Map<string, A>();
  return (key) => {
    let a = made.get(key);
    if (!a) {
      a = make(key);
      made.set(key, a);
    }
    return a;
  };
}

export const userByIdQueryAtom = keyedAtoms((id: string) =>
  atomWithQuery(() => ({
    queryKey: ["user.get_user", id],
    queryFn: () => rpcClient.query("user.get_user", id),
    enabled: id !== "",
    staleTime: FIVE_MINUTES,
    gcTime: 2 * FIVE_MINUTES,
  })),
);

export interface ListState<T> {
  rows: readonly T[] | undefined;
  /** The list of the current key has not answered yet (failed counts as answered). */
  waiting: boolean;
}

export interface ByIdState<T> {
  data: T | undefined;
  isPending: boolean;
}

export type Lookup<T> = { kind: "none" } | { kind: "found"; record: T } | { kind: "loading" } | { kind: "missing" };

// One index per list answer, shared by every cell: a list of every record may be long.
const indexes = new WeakMap<readonly { id: string }[], Map<string, { id: string }>>();

/** The record of `id` among `rows`. */
export function findById<T extends { id: string }>(rows: readonly T[] | undefined, id: string): T | undefined {
  if (!rows) return undefined;
  let index = indexes.get(rows);
  if (!index) indexes.set(rows, (index = new Map(rows.map((row) => [row.id, row]))));
  return index.get(id) as T | undefined;
}

/**
 * Finds a record by id in a list; asks for it by id only when the list
 * has answered without it. `byId` is read only in that case, so a record the
 * list holds never causes a request.
 */
export function lookupById<T extends { id: string }>(
  id: string | null | undefined,
  list: ListState<T>,
  byId: () => ByIdState<T>,
): Lookup<T> {
  if (!id) return { kind: "none" };
  const listed = findById(list.rows, id);
  if (listed) return { kind: "found", record: listed };
  if (list.waiting) return { kind: "loading" };
  const fetched = byId();
  if (fetched.data) return { kind: "found", record: fetched.data };
  return fetched.isPending ? { kind: "loading" } : { kind: "missing" };
}

export interface UserEmailLookup {
  user: UserResponse | null;
  email: string;
  isLoading: boolean;
}

export const NO_USER = "No User";
export const LOADING_TEXT = "Loading...";

export const userEmailLookupAtom = keyedAtoms(
  (id: string): Atom<UserEmailLookup> =>
    atom((get) => {
      const list = get(userLookupQueryAtom);
      const found = lookupById(id, { rows: list.data, waiting: list.isPending || list.isPlaceholderData }, () => {
        const query = get(userByIdQueryAtom(id));
        // A failed lookup has settled: the owner reads "No User".
        return { data: query.data, isPending: query.isPending && query.fetchStatus !== "idle" };
      });
      switch (found.kind) {
        case "found":
          return { user: found.record, email: found.record.email, isLoading: false };
        case "loading":
          return { user: null, email: LOADING_TEXT, isLoading: true };
        default:
          return { user: null, email: NO_USER, isLoading: false };
      }
    }),
);

export function useUserLookup() {
  const query = useAtomValue(userLookupQueryAtom);
  const users = query.data ?? [];
  return { users, usersCount: users.length, isLoading: query.isPending, error: query.error };
}

export function useUserEmail(userId: string | null | undefined): UserEmailLookup {
  return useAtomValue(userEmailLookupAtom(userId ?? ""));
}

// Product and policy names the same way: the short lists first, then one request per id that
// lies beyond them; the fallback text only when that request fails.
function byIdQueryAtom<K extends "product.get_product" | "policy.get_policy">(procedure: K) {
  return keyedAtoms((id: string) =>
    atomWithQuery((get) => {
      const account = get(activeAccountIdAtom);
      const client = get(queryClientAtom);
      return {
        queryKey: queryKey(procedure, { account, params: id }),
        queryFn: ({ queryKey: key }) =>
          droppedOnAccountChange(client, key, () => sharedQuery(client, account, procedure, id)) as Promise<{
            id: string;
            name: string;
          }>,
        enabled: account !== null && id !== "",
        staleTime: FIVE_MINUTES,
        gcTime: 2 * FIVE_MINUTES,
      };
    }),
  );
}

export const productByIdQueryAtom = byIdQueryAtom("product.get_product");
export const policyByIdQueryAtom = byIdQueryAtom("policy.get_policy");

type NamedQuery = Atom<{ data?: { id: string; name: string }; isPending: boolean; fetchStatus: string }>;

function useNameById(
  id: string | null | undefined,
  list: ListState<{ id: string; name: string }>,
  byId: (id: string) => NamedQuery,
  fallback: string,
): string {
  const listed = !!id && findById(list.rows, id) !== undefined;
  // Only an id the answered list lacks subscribes to its own query ("" never runs).
  const asked = useAtomValue(byId(id && !listed && !list.waiting ? id : ""));
  const found = lookupById(id, list, () => ({
    data: asked.data,
    isPending: asked.isPending && asked.fetchStatus !== "idle",
  }));
  if (found.kind === "found") return found.record.name;
  return found.kind === "loading" ? LOADING_TEXT : fallback;
}

/** A list's rows, and whether its current key has yet to answer (the stand-in rows count as none). */
function useShortList<T>(listAtom: Atom<{ data?: T[]; isPending: boolean; isPlaceholderData: boolean }>) {
  const query = useAtomValue(listAtom);
  return { rows: query.data ?? [], waiting: query.isPending || query.isPlaceholderData };
}

/** The product name of an id: from every product of the account, else asked for by id. */
export function useProductName(id: string | null | undefined): string {
  return useNameById(id, useShortList(allProductsQueryAtom), productByIdQueryAtom, UNKNOWN_PRODUCT);
}

/** The policy name of an id: from every policy of the account, else asked for by id. */
export function usePolicyName(id: string | null | undefined): string {
  return useNameById(id, useShortList(allPoliciesQueryAtom), policyByIdQueryAtom, UNKNOWN_POLICY);
}
