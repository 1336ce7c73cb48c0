import type { PolicyResponse } from "@/bindings";
import { confirmationName, pageMessage, TypedConfirmDialog, useDialogAction } from "@/screens/kit";
import { useProductName } from "@/screens/licenses/owners";
import { usePolicyMutations } from "../data";
import type { PolicyDialogProps } from "./shared";

export function DeletePolicyDialog({ isOpen, onOpenChange, policy }: PolicyDialogProps & { policy: PolicyResponse | null }) {
  const { deletePolicy } = usePolicyMutations();
  const productName = useProductName(policy?.product_id);
  const action = useDialogAction({
    open: isOpen,
    onOpenChange,
    recordId: policy?.id,
    fallback: "Failed to delete policy",
    failureText: (failure) => pageMessage(failure, "Failed to delete policy"),
    failureShows: "toast",
  });
  if (!policy) return null;

  const confirm = () =>
    action.run(async () => {
      await deletePolicy.mutateAsync(policy.id);
      return "Policy deleted successfully";
    });

  return (
    <TypedConfirmDialog
      open={isOpen}
      onOpenChange={action.onOpenChange}
      title="Delete Policy"
      description="This action will permanently delete the policy and cannot be undone."
      details={[
        { label: "Policy Name", value: policy.name },
        { label: "Product", value: productName },
        { label: "Policy ID", value: policy.id, mono: true },
      ]}
      warning="All licenses using this policy may be affected. This action cannot be undone."
      name={confirmationName(policy.name, policy.id)}
      placeholder="Enter policy name"
      confirmLabel="Yes, Delete Policy"
      pendingLabel="Deleting Policy..."
      isPending={action.busy}
      onConfirm={confirm}
    />
  );
}
