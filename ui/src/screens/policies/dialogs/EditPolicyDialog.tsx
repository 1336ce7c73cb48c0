import type { PolicyResponse } from "@/bindings";
import { FormDialog, pageMessage, useDialogAction } from "@/screens/kit";
import { isEmptyUpdate, NOTHING_TO_UPDATE } from "@/screens/kit/changes";
import { usePolicyMutations } from "../data";
import { POLICY_FORM_ID, PolicyForm } from "../Form";
import { toUpdatePolicyRequest } from "../requests";
import { policyToFormValues, type PolicyFormValues } from "../schema";
import { POLICY_FORM_DIALOG_WIDTH, type PolicyDialogProps } from "./shared";

export function EditPolicyDialog({ isOpen, onOpenChange, policy }: PolicyDialogProps & { policy: PolicyResponse | null }) {
  const { updatePolicy } = usePolicyMutations();
  const action = useDialogAction({
    open: isOpen,
    onOpenChange,
    recordId: policy?.id,
    fallback: "Failed to update policy",
    failureText: (failure) => pageMessage(failure, "Failed to update policy"),
    failureShows: "toast",
  });
  if (!policy) return null;

  const submit = (values: PolicyFormValues) => {
    const updates = toUpdatePolicyRequest(values, policyToFormValues(policy));
    if (isEmptyUpdate(updates)) return action.refuse(NOTHING_TO_UPDATE);
    return action.run(async () => {
      await updatePolicy.mutateAsync({ id: policy.id, updates });
      return "Policy updated successfully";
    });
  };

  return (
    <FormDialog
      open={isOpen}
      onOpenChange={action.onOpenChange}
      title="Edit Policy"
      description={`Modify the settings and restrictions for "${policy.name}".`}
      formId={POLICY_FORM_ID}
      submitLabel="Update Policy"
      pendingLabel="Updating..."
      isPending={action.busy}
      className={POLICY_FORM_DIALOG_WIDTH}
    >
      <PolicyForm mode="edit" initialData={policy} onSubmit={submit} />
    </FormDialog>
  );
}
