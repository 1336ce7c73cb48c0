export interface PolicyDialogProps {
  isOpen: boolean;
  onOpenChange: (open: boolean) => void;
}

/** Create and edit share the form's width. */
export const POLICY_FORM_DIALOG_WIDTH = "max-w-2xl";
