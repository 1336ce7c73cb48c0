// The licence row actions that start at once (suspend, reinstate, renew): no confirmation, one
// call per licence and action at a time, a toast for the outcome.
import { atom, useAtomValue, useSetAtom, type Atom } from "jotai";
import { useCallback } from "react";
import { toast } from "sonner";
import type { LicenseResponse } from "@/bindings";
import { reinstateLicenseMutationAtom, renewLicenseMutationAtom, suspendLicenseMutationAtom } from "./data";
import { consoleFailure } from "@/screens/kit";
import { actionErrorText } from "./display";

export type QuickAction = "suspend" | "reinstate" | "renew";

/** The calls running now, as "action:licence id". */
const runningActionsAtom = atom<ReadonlySet<string>>(new Set<string>());
const runningKey = (action: QuickAction, id: string) => `${action}:${id}`;

const quickActions = {
  suspend: {
    mutation: suspendLicenseMutationAtom,
    success: "License suspended successfully",
    consoleText: "Suspend license error:",
    fallback: "Failed to suspend license",
  },
  reinstate: {
    mutation: reinstateLicenseMutationAtom,
    success: "License reinstated successfully",
    consoleText: "Reinstate license error:",
    fallback: "Failed to reinstate license",
  },
  renew: {
    mutation: renewLicenseMutationAtom,
    success: "License renewed successfully",
    consoleText: "Renew license error:",
    fallback: "Failed to renew license",
  },
} as const;

const runningAtoms = {} as Record<QuickAction, Atom<(license: LicenseResponse) => boolean>>;
for (const action of Object.keys(quickActions) as QuickAction[]) {
  runningAtoms[action] = atom((get) => {
    const running = get(runningActionsAtom);
    return (license: LicenseResponse) => running.has(runningKey(action, license.id));
  });
}

/** Whether the action runs for a licence; a row menu reads it live. */
export function quickActionRunningAtom(action: QuickAction): Atom<(license: LicenseResponse) => boolean> {
  return runningAtoms[action];
}

/** Starts the action for a licence unless it already runs for it; the same function on every render. */
export function useRunQuickAction(action: QuickAction): (license: LicenseResponse) => Promise<void> {
  const spec = quickActions[action];
  const { mutateAsync } = useAtomValue(spec.mutation);
  const setRunning = useSetAtom(runningActionsAtom);
  return useCallback(
    async (license: LicenseResponse) => {
      const key = runningKey(action, license.id);
      let started = false;
      setRunning((current) => {
        if (current.has(key)) return current;
        started = true;
        return new Set(current).add(key);
      });
      if (!started) return;
      try {
        await mutateAsync(license.id);
        toast.success(spec.success);
      } catch (failure) {
        consoleFailure(spec.consoleText, failure);
        toast.error(actionErrorText(failure, spec.fallback));
      } finally {
        setRunning((current) => {
          const next = new Set(current);
          next.delete(key);
          return next;
        });
      }
    },
    [action, mutateAsync, setRunning, spec],
  );
}
