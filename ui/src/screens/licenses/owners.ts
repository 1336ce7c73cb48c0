// Owners are named by e-mail, products and policies by name: each looked up by id the one way of
// `@/data/lookups`, so a change confirmed anywhere shows here at once.
import type { PolicyResponse, ProductResponse, UserResponse } from "@/bindings";
import { useRecordById, type Lookup } from "@/data/lookups";
import { UNKNOWN_POLICY, UNKNOWN_PRODUCT } from "./display";

export const NO_USER = "No User";
export const LOADING_TEXT = "Loading...";

export interface UserEmailLookup {
  user: UserResponse | null;
  email: string;
  isLoading: boolean;
}

export function useUserEmail(userId: string | null | undefined): UserEmailLookup {
  const found = useRecordById<UserResponse>("user", userId);
  switch (found.kind) {
    case "found":
      return { user: found.record, email: found.record.email, isLoading: false };
    case "loading":
      return { user: null, email: LOADING_TEXT, isLoading: true };
    default:
      // A failed lookup has settled: the owner reads "No User".
      return { user: null, email: NO_USER, isLoading: false };
  }
}

function nameOf(found: Lookup<{ name: string }>, fallback: string): string {
  if (found.kind === "found") return found.record.name;
  return found.kind === "loading" ? LOADING_TEXT : fallback;
}

/** The product name of an id. */
export function useProductName(id: string | null | undefined): string {
  return nameOf(useRecordById<ProductResponse>("product", id), UNKNOWN_PRODUCT);
}

/** The policy name of an id. */
export function usePolicyName(id: string | null | undefined): string {
  return nameOf(useRecordById<PolicyResponse>("policy", id), UNKNOWN_POLICY);
}
