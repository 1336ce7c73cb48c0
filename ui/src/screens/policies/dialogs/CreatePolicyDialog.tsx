import { FormDialog, useDialogAction } from "@/screens/kit";
import { usePolicyMutations } from "../data";
import { POLICY_FORM_ID, PolicyForm } from "../Form";
import { toCreatePolicyRequest } from "../requests";
import type { PolicyFormValues } from "../schema";
import { POLICY_FORM_DIALOG_WIDTH, type PolicyDialogProps } from "./shared";

export function CreatePolicyDialog({ isOpen, onOpenChange }: PolicyDialogProps) {
  const { createPolicy } = usePolicyMutations();
  const action = useDialogAction({
    open: isOpen,
    onOpenChange,
    fallback: "Failed to create policy",
    consoleText: "Failed to create policy:",
  });

  const submit = async (values: PolicyFormValues) => {
    if (!values.product_id) {
      action.refuse("Please select a product.");
      return;
    }
    await action.run(async () => {
      const policy = await createPolicy.mutateAsync(toCreatePolicyRequest(values));
      return `Policy "${policy.name}" created successfully!`;
    });
  };

  return (
    <FormDialog
      open={isOpen}
      onOpenChange={action.onOpenChange}
      title="Create New Policy"
      description="Add a new license policy to your account."
      formId={POLICY_FORM_ID}
      submitLabel="Create Policy"
      pendingLabel="Creating..."
      isPending={action.busy}
      error={action.error}
      className={POLICY_FORM_DIALOG_WIDTH}
    >
      <PolicyForm mode="create" onSubmit={submit} />
    </FormDialog>
  );
}
