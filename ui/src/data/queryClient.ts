import { QueryClient } from "@tanstack/react-query";
import { ShellUnavailableError } from "@/shell/host";
import { PagingStalled } from "./paging";
import { isRpcError, type CallFailure } from "./rpcError";

declare module "@tanstack/react-query" {
  interface Register {
    defaultError: CallFailure;
  }
}

/** Retries after the first failure: four attempts in all. */
export const QUERY_RETRIES = 3;
export const MAX_RETRY_DELAY_MS = 30_000;
export const UNUSED_RESULT_LIFETIME_MS = 5 * 60 * 1000;

/**
 * 1 s, 2 s, 4 s, ... capped at 30 s; never sooner than the service asked for (its Retry-After,
 * or its rate limit's reset), however long that is.
 */
export function retryDelay(failureCount: number, failure?: unknown): number {
  const backoff = Math.min(1000 * 2 ** failureCount, MAX_RETRY_DELAY_MS);
  const asked = isRpcError(failure) && failure.retryAfterSeconds !== null ? failure.retryAfterSeconds * 1000 : 0;
  return Math.max(backoff, asked);
}

/** A refusal that asking again cannot change: any 4xx but "too many requests". */
export function isFinalRefusal(error: unknown): boolean {
  return isRpcError(error) && error.code >= 400 && error.code < 500 && error.code !== 429;
}

export function shouldRetryQuery(failureCount: number, error: unknown): boolean {
  // Without a shell nothing can ever answer; trying again only delays the error.
  if (error instanceof ShellUnavailableError) return false;
  // A wrong token or a missing record stays so: the screen shows the message at once.
  if (isFinalRefusal(error)) return false;
  // A paging that does not advance would answer the same again.
  if (error instanceof PagingStalled) return false;
  return failureCount < QUERY_RETRIES;
}

/** The one query cache of the page, made fresh at every load. */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        retry: shouldRetryQuery,
        retryDelay,
        staleTime: 0,
        gcTime: UNUSED_RESULT_LIFETIME_MS,
        refetchOnMount: true,
        refetchOnWindowFocus: false,
        refetchOnReconnect: false,
        // The page never uses the network itself; the browser's idea of being
        // offline must not hold calls back.
        networkMode: "always",
      },
      mutations: {
        retry: false,
        networkMode: "always",
      },
    },
  });
}
