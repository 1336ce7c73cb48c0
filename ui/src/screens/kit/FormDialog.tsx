// The frame of a create or edit dialog: fixed header and footer, the failure
// alert under the header (outside the scrolling body, so it shows however far
// the form is scrolled), the form in a scrolling body, and the footer's submit
// button bound to the form by its id.
import { Loader2Icon } from "lucide-react";
import type { ReactNode } from "react";
import { Alert, AlertDescription } from "@/kit/alert";
import { Button } from "@/kit/button";
import { cn } from "@/kit/cn";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/kit/dialog";

export interface FormDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description: ReactNode;
  /** The DOM id of the form in the body, which the submit button submits. */
  formId: string;
  submitLabel: string;
  /** The submit button's text while the change runs ("Creating..."). */
  pendingLabel: string;
  /** The dialog's change runs (or has succeeded and the dialog is closing): both buttons are disabled. */
  isPending: boolean;
  /** A failure text shown in a destructive alert between the header and the form. */
  error?: string | null;
  /** Width and other classes of the panel ("max-w-[525px]"). */
  className?: string;
  children: ReactNode;
}

export function FormDialog({
  open,
  onOpenChange,
  title,
  description,
  formId,
  submitLabel,
  pendingLabel,
  isPending,
  error,
  className,
  children,
}: FormDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      {/* Never taller than the window less a margin: in the smallest window the form keeps room
          for a field and an open list between the fixed header and buttons. */}
      <DialogContent className={cn("flex max-h-[calc(100dvh-4rem)] flex-col gap-0 p-0", className)}>
        <DialogHeader className="border-b p-6 pb-4">
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        {error && (
          <div className="px-6 pt-4">
            <Alert variant="destructive">
              <AlertDescription>{error}</AlertDescription>
            </Alert>
          </div>
        )}
        <div data-slot="form-dialog-body" className="min-h-0 flex-1 space-y-4 overflow-y-auto px-6 py-4">
          {children}
        </div>
        <DialogFooter className="border-t p-6 pt-4">
          <Button type="button" variant="outline" disabled={isPending} onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button type="submit" form={formId} disabled={isPending}>
            {isPending && <Loader2Icon className="animate-spin" />}
            {isPending ? pendingLabel : submitLabel}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
