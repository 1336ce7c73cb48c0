import { useState } from "react";
import { toast } from "sonner";
import { carriedMessage } from "./errors";

export interface DialogActionOptions {
  onOpenChange: (open: boolean) => void;
  /** Shown in the dialog when a failure carries no message of its own. */
  fallback: string;
  /** The dialog's own console line before a failure, when the screen writes one. */
  consoleText?: string;
}

/**
 * A dialog's change with its outcome: on success the toast the action yields and the dialog
 * closes; on failure the failure's message stays in the dialog, which stays open. Closing the
 * dialog in any way clears the message, so every opening starts without one.
 */
export function useDialogAction({ onOpenChange, fallback, consoleText }: DialogActionOptions) {
  const [error, setError] = useState<string | null>(null);
  const change = (open: boolean) => {
    if (!open) setError(null);
    onOpenChange(open);
  };
  const run = async (action: () => Promise<string>) => {
    setError(null);
    try {
      const success = await action();
      toast.success(success);
      change(false);
    } catch (failure) {
      if (consoleText) console.error(consoleText, failure);
      setError(carriedMessage(failure, fallback));
    }
  };
  return { error, run, onOpenChange: change };
}
