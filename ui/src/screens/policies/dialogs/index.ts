// The policy screen's dialogs, one file each.
export { CreatePolicyDialog } from "./CreatePolicyDialog";
export { DeletePolicyDialog } from "./DeletePolicyDialog";
export { EditPolicyDialog } from "./EditPolicyDialog";
export { AttributeBadges, PolicyDetailsDialog } from "./PolicyDetailsDialog";
export type { PolicyDialogProps } from "./shared";
