import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { carriedMessage, consoleFailure } from "./errors";

export interface DialogActionOptions {
  /** Whether the dialog is open: an outcome only acts on the opening that started its call. */
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The record the dialog is about, when it has one: another record is another opening. */
  recordId?: string | null;
  /** Shown when a failure carries no message of its own. */
  fallback: string;
  /** The dialog's own console line before a failure, when the screen writes one. */
  consoleText?: string;
  /**
   * Where a failure shows: in the dialog's alert ("alert", the default), as an error toast
   * ("toast", the confirmations that keep no alert), or through the screen's own notice.
   */
  failureShows?: "alert" | "toast" | ((text: string) => void);
  /** The text of a failure; the failure's carried message (else the fallback) when not given. */
  failureText?: (failure: unknown) => string;
}

/**
 * A dialog's change with its outcome, written once for every form and confirmation dialog.
 *
 * - Busy: set synchronously by the first `run`, so a second click of the same frame (or one
 *   during the closing motion) starts nothing; held after a success until the dialog opens
 *   again, so the closing dialog never offers its button a second time.
 * - Outcome: only the opening (and record) that started the call acts on it. On success the
 *   toast the action returns and the dialog closes; on failure the failure's text shows where
 *   the dialog shows failures and the dialog stays open. A call that settles after its dialog
 *   closed (or was removed from the page) shows its toast, a failure as an error toast, and
 *   changes nothing else: no alert in a later opening, no closing of whatever dialog is open
 *   by then.
 * - Closing the dialog in any way clears the failure text, so every opening starts without one.
 */
export function useDialogAction({
  open,
  onOpenChange,
  recordId = null,
  fallback,
  consoleText,
  failureShows = "alert",
  failureText,
}: DialogActionOptions) {
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  // The opening a call belongs to: a new number whenever the dialog opens, closes or changes record.
  const opening = useRef(0);
  const running = useRef(false);
  const isOpen = useRef(open);
  const identity = open ? `open:${recordId ?? ""}` : "closed";

  useLayoutEffect(() => {
    opening.current += 1;
    isOpen.current = identity !== "closed";
    setError(null);
    if (identity !== "closed") {
      // A fresh opening: whatever an earlier one still waits for is not this dialog's.
      running.current = false;
      setBusy(false);
    }
    // A screen may remove the dialog outright (it renders nothing once its record is cleared):
    // that ends the opening too, so a late outcome leaves whatever dialog is open by then alone.
    return () => {
      opening.current += 1;
      isOpen.current = false;
    };
  }, [identity]);

  const change = useCallback(
    (next: boolean) => {
      if (!next) setError(null);
      onOpenChange(next);
    },
    [onOpenChange],
  );

  const textOf = (failure: unknown) => (failureText ? failureText(failure) : carriedMessage(failure, fallback));

  /**
   * Runs the dialog's change once per opening at a time; the action yields the success toast's
   * text (null for none). Calls while one runs, or while the dialog is closed, do nothing.
   */
  const run = async (action: () => Promise<string | null>) => {
    if (running.current || !isOpen.current) return;
    running.current = true;
    setBusy(true);
    setError(null);
    const mine = opening.current;
    const current = () => opening.current === mine;
    try {
      const success = await action();
      if (success) toast.success(success);
      // Busy stays set: the dialog closes with its button still disabled.
      if (current()) change(false);
    } catch (failure) {
      if (consoleText) consoleFailure(consoleText, failure);
      const text = textOf(failure);
      const notice = typeof failureShows === "function" ? failureShows : (shown: string) => toast.error(shown);
      if (!current()) {
        notice(text);
        return;
      }
      running.current = false;
      setBusy(false);
      if (failureShows === "alert") setError(text);
      else notice(text);
    }
  };

  /** Shows a refusal found before anything was sent, as a failure of the dialog's change shows. */
  const refuse = (text: string) => {
    if (failureShows === "alert") setError(text);
    else if (failureShows === "toast") toast.error(text);
    else failureShows(text);
  };

  return { busy, error, run, refuse, onOpenChange: change };
}
