import { QueryClientProvider } from "@tanstack/react-query";
import { createStore, Provider } from "jotai";
import { queryClientAtom } from "jotai-tanstack-query";
import { Suspense, useState, type ReactNode } from "react";
import { createQueryClient } from "@/data/queryClient";
import { Toaster } from "./lazyScreens";

/** A fresh atom store and query cache for every load of the page. */
export function AppProviders({ children }: { children: ReactNode }) {
  const [queryClient] = useState(createQueryClient);
  const [store] = useState(() => {
    const s = createStore();
    s.set(queryClientAtom, queryClient);
    return s;
  });
  return (
    <QueryClientProvider client={queryClient}>
      <Provider store={store}>
        {children}
        <Suspense fallback={null}>
          <Toaster />
        </Suspense>
      </Provider>
    </QueryClientProvider>
  );
}
