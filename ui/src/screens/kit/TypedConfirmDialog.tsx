// A deletion that the user confirms by typing the record's name.
import { AlertTriangleIcon, Loader2Icon } from "lucide-react";
import { useState, type ReactNode } from "react";
import { Button } from "@/kit/button";
import { cn } from "@/kit/cn";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/kit/dialog";
import { Input } from "@/kit/input";
import { Label } from "@/kit/label";
import { visibleText } from "./visibleText";

/**
 * The typed text confirms when it looks like the name: both compared as they are seen
 * (`visibleText`: characters that draw nothing ignored on either side, every kind of space an
 * ordinary one, one Unicode form), blanks at either end ignored, case counting. Nothing typed
 * never confirms, not even for a name of blanks only.
 */
export function matchesConfirmation(typed: string, name: string): boolean {
  const text = visibleText(typed).trim();
  return text !== "" && text === visibleText(name).trim();
}

/**
 * What the user types to confirm a record: its name, or its id when the name shows nothing
 * (blank, or only characters that draw nothing).
 */
export function confirmationName(name: string | null | undefined, id: string): string {
  return name && visibleText(name).trim() !== "" ? name : id;
}

export interface ConfirmDetail {
  label: string;
  value: ReactNode;
  /** Monospace, breaking anywhere (ids, codes). */
  mono?: boolean;
}

export interface TypedConfirmDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  description: string;
  /** What the record is, listed in the muted panel. */
  details: ConfirmDetail[];
  /** The warning's text (under the word "Warning"). */
  warning: string;
  /** The warning box's colour: amber (the default) or, for the harsher changes, red. */
  warningTone?: "amber" | "red";
  /** The text to type. */
  name: string;
  /** Whether the typed text confirms; `matchesConfirmation` with `name` when not given. */
  matches?: (typed: string) => boolean;
  /** The end of the prompt after the text to type. */
  prompt?: string;
  placeholder: string;
  confirmLabel: string;
  pendingLabel: string;
  isPending: boolean;
  onConfirm: () => void;
  className?: string;
}

export function TypedConfirmDialog({ open, onOpenChange, className, ...body }: TypedConfirmDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      {/* Never taller than the window: the record's panels scroll between the title and the field. */}
      <DialogContent className={cn("flex max-h-[calc(100dvh-2rem)] max-w-[480px] flex-col", className)}>
        {/* Mounted only while open, so every opening (and every close) starts with an empty text. */}
        <TypedConfirmBody {...body} onCancel={() => onOpenChange(false)} />
      </DialogContent>
    </Dialog>
  );
}

function TypedConfirmBody({
  title,
  description,
  details,
  warning,
  warningTone = "amber",
  name,
  matches,
  prompt = "to confirm deletion",
  placeholder,
  confirmLabel,
  pendingLabel,
  isPending,
  onConfirm,
  onCancel,
}: Omit<TypedConfirmDialogProps, "open" | "onOpenChange" | "className"> & { onCancel: () => void }) {
  const [typed, setTyped] = useState("");
  const confirmed = visibleText(typed).trim() !== "" && (matches ? matches(typed) : matchesConfirmation(typed, name));
  const confirm = () => {
    if (confirmed && !isPending) onConfirm();
  };
  return (
    <>
      <DialogHeader className="shrink-0 text-center sm:text-center">
        <DialogTitle className="text-xl">{title}</DialogTitle>
        <DialogDescription>{description}</DialogDescription>
      </DialogHeader>
      <div data-slot="typed-confirm-body" className="-mx-1 min-h-0 flex-1 space-y-4 overflow-y-auto px-1">
        <div className="bg-muted/50 border-destructive/20 space-y-3 rounded-lg border p-4">
          {details.map((detail) => (
            <div key={detail.label}>
              <div className="text-muted-foreground text-xs font-medium uppercase">{detail.label}</div>
              <div className={cn("text-sm", detail.mono && "font-mono break-all")}>{detail.value}</div>
            </div>
          ))}
        </div>
        <div
          className={cn(
            "flex gap-3 rounded-lg border p-4",
            warningTone === "red" ? "border-red-200 bg-red-50 text-red-800" : "border-amber-200 bg-amber-50 text-amber-800",
          )}
        >
          <AlertTriangleIcon className="mt-0.5 size-4 shrink-0" />
          <div className="text-sm">
            <div className="font-medium">Warning</div>
            <div>{warning}</div>
          </div>
        </div>
      </div>
      {/* Outside the scrolling panels: in the smallest window the field to type and the buttons
          are in view at once, however long the record's details run. */}
      <div data-slot="typed-confirm-field" className="shrink-0 space-y-2">
        {/* Flowing text, so that a long name wraps inside the sentence rather than on lines apart. */}
        <Label htmlFor="confirmation" className="block leading-relaxed font-normal">
          {/* The name exactly as it is, runs of spaces included: what is shown is what confirms. */}
          Type <code className="bg-muted rounded px-1 py-0.5 font-mono text-xs whitespace-pre-wrap [overflow-wrap:anywhere]">{name}</code> {prompt}
        </Label>
        <Input
          id="confirmation"
          className="font-mono"
          placeholder={placeholder}
          value={typed}
          disabled={isPending}
          autoComplete="off"
          onChange={(e) => setTyped(e.target.value)}
          onKeyDown={(e) => {
            // Enter in the field is the confirm button; while the text does not match it does
            // nothing. An Enter that ends an input method's composition is not a confirmation.
            if (e.key !== "Enter" || e.nativeEvent.isComposing) return;
            e.preventDefault();
            confirm();
          }}
        />
      </div>
      <div className="flex shrink-0 flex-col gap-2">
        <Button variant="destructive" className="w-full" disabled={!confirmed || isPending} onClick={confirm}>
          {isPending && <Loader2Icon className="animate-spin" />}
          {isPending ? pendingLabel : confirmLabel}
        </Button>
        <Button variant="outline" className="w-full" disabled={isPending} onClick={onCancel}>
          Cancel
        </Button>
      </div>
    </>
  );
}
