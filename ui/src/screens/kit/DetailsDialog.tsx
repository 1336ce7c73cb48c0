// The read-only dialog that shows one record whole.
import { CheckIcon, CopyIcon } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { toast } from "sonner";
import { Button } from "@/kit/button";
import { cn } from "@/kit/cn";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/kit/dialog";
import { copyText } from "./clipboard";

export interface DetailsDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description: ReactNode;
  /** Width and other classes of the panel ("max-w-[600px]", "max-w-4xl"). */
  className?: string;
  children: ReactNode;
}

export function DetailsDialog({ open, onOpenChange, title, description, className, children }: DetailsDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className={cn("flex max-h-[calc(100dvh-4rem)] flex-col gap-0 p-0", className)}>
        <DialogHeader className="border-b p-6 pb-4">
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        {/* A long unbroken name or address wraps anywhere rather than widening the dialog. */}
        <div
          data-slot="details-dialog-body"
          className="min-h-0 flex-1 space-y-6 overflow-y-auto px-6 py-4 [overflow-wrap:anywhere]"
        >
          {children}
        </div>
        <DialogFooter className="border-t p-6 pt-4">
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Close
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

/** A caption in small upper-case muted letters, with the value below. */
export function DetailField({
  label,
  action,
  className,
  children,
}: {
  label: string;
  /** Shown at the caption's right (a toggle). */
  action?: ReactNode;
  className?: string;
  children?: ReactNode;
}) {
  return (
    <div className={cn("space-y-2", className)}>
      <div className="flex items-center justify-between gap-2">
        <div className="text-muted-foreground text-xs font-medium tracking-wide uppercase">{label}</div>
        {action}
      </div>
      {children}
    </div>
  );
}

/** How long a copy button shows its check mark. */
export const COPIED_MS = 2000;

/**
 * Writes a value to the clipboard with toasts for both outcomes; the icon is a green check
 * for two seconds after a successful copy.
 */
export function CopyButton({
  value,
  successText,
  failureText,
  label = "Copy",
}: {
  value: string;
  successText: string;
  failureText: string;
  label?: string;
}) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = async () => {
    try {
      await copyText(value);
    } catch {
      toast.error(failureText);
      return;
    }
    toast.success(successText);
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };
  return (
    <Button variant="ghost" className="size-8 shrink-0 p-0" onClick={copy} aria-label={label}>
      {copied ? <CheckIcon className="size-4 text-green-600" aria-label="Copied" /> : <CopyIcon className="size-4" />}
    </Button>
  );
}

/** An id or code in a monospace chip that breaks anywhere, with its copy button. */
export function CopyableValue(props: { value: string; successText: string; failureText: string; label?: string }) {
  return (
    <div className="flex items-center gap-2">
      <code className="bg-muted flex-1 rounded px-2 py-1 font-mono text-sm break-all">{props.value}</code>
      <CopyButton {...props} />
    </div>
  );
}

/**
 * A labelled value shown as a chip with its copy button; `name` (the label unless given) names
 * the value in the button's label and in the copy toasts.
 */
export function CopyableField({ label, value, name = label }: { label: string; value: string; name?: string }) {
  return (
    <DetailField label={label}>
      <CopyableValue
        value={value}
        successText={`${name} copied to clipboard`}
        failureText={`Failed to copy ${name}`}
        label={`Copy ${name}`}
      />
    </DetailField>
  );
}

/** True for a JSON object with at least one member. */
export function hasMembers(value: unknown): value is Record<string, unknown> {
  return !!value && typeof value === "object" && !Array.isArray(value) && Object.keys(value).length > 0;
}

/** The record's metadata as a "Metadata" field; nothing at all when it has no members. */
export function MetadataDetail({ value }: { value: unknown }) {
  if (!hasMembers(value)) return null;
  return (
    <DetailField label="Metadata">
      <JsonBlock value={value} />
    </DetailField>
  );
}

/** A JSON value written out with two-space indents on a muted panel, selectable, scrolling past 10rem. */
export function JsonBlock({ value, className }: { value: unknown; className?: string }) {
  return (
    <pre
      className={cn(
        "bg-muted max-h-40 overflow-auto rounded-md border p-3 font-mono text-xs whitespace-pre select-text",
        className,
      )}
    >
      {JSON.stringify(value, null, 2)}
    </pre>
  );
}
