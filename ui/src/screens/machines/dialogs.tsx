import { ActivityIcon, InfoIcon, Loader2Icon, RotateCcwIcon } from "lucide-react";
import type { ReactNode } from "react";
import type { MachineResponse } from "@/bindings";
import { Alert, AlertDescription } from "@/kit/alert";
import { Badge } from "@/kit/badge";
import { Button } from "@/kit/button";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/kit/dialog";
import { localDate } from "@/lib/dates";
import {
  CopyableField,
  CopyableValue,
  DetailField,
  DetailsDialog,
  FormDialog,
  MetadataDetail,
  pageMessage,
  TypedConfirmDialog,
  useDialogAction,
  type ConfirmDetail,
} from "@/screens/kit";
import { HeartbeatBadges, PlatformText } from "./columns";
import { useMachineMutations } from "./data";
import {
  coresText,
  createdMachineName,
  deactivationToken,
  heartbeatIntervalText,
  heartbeatStatusSentence,
  machineDisplayName,
  platformIcon,
} from "./display";
import { MACHINE_FORM_ID, MachineForm } from "./Form";
import { isEmptyUpdate, NOTHING_TO_UPDATE } from "@/screens/kit/changes";
import { convertMachineForm, createMachineRequest, updateMachineRequest } from "./requests";
import { machineFormDefaults, type MachineFormValues } from "./schema";

interface OpenProps {
  isOpen: boolean;
  onOpenChange: (open: boolean) => void;
}

interface MachineDialogProps extends OpenProps {
  machine: MachineResponse | null;
}

const FORM_DIALOG = {
  formId: MACHINE_FORM_ID,
  className: "max-w-[42rem]",
};

export function AddMachineDialog({ isOpen, onOpenChange }: OpenProps) {
  const { createMachine } = useMachineMutations();
  const action = useDialogAction({ open: isOpen, onOpenChange, fallback: "Failed to create machine" });
  const submit = (values: MachineFormValues) =>
    action.run(async () => {
      const machine = await createMachine.mutateAsync(createMachineRequest(convertMachineForm(values)));
      return `Machine "${createdMachineName(machine)}" created successfully!`;
    });

  return (
    <FormDialog
      {...FORM_DIALOG}
      open={isOpen}
      onOpenChange={action.onOpenChange}
      title="Add New Machine"
      description={undefined}
      submitLabel="Create Machine"
      pendingLabel="Creating..."
      isPending={action.busy}
      error={action.error}
    >
      <MachineForm mode="create" onSubmit={submit} />
    </FormDialog>
  );
}

export function EditMachineDialog({ isOpen, onOpenChange, machine }: MachineDialogProps) {
  const { updateMachine } = useMachineMutations();
  const action = useDialogAction({
    open: isOpen,
    onOpenChange,
    recordId: machine?.id,
    fallback: "Failed to update machine",
  });
  if (!machine) return null;
  const submit = (values: MachineFormValues) => {
    const updates = updateMachineRequest(values, machineFormDefaults(machine));
    if (isEmptyUpdate(updates)) return action.refuse(NOTHING_TO_UPDATE);
    return action.run(async () => {
      const updated = await updateMachine.mutateAsync([machine.id, updates]);
      return `Machine "${machineDisplayName(updated)}" updated successfully!`;
    });
  };

  return (
    <FormDialog
      {...FORM_DIALOG}
      open={isOpen}
      onOpenChange={action.onOpenChange}
      title="Edit Machine"
      description={machineDisplayName(machine)}
      submitLabel="Update Machine"
      pendingLabel="Updating..."
      isPending={action.busy}
      error={action.error}
    >
      <MachineForm mode="edit" initialData={machine} onSubmit={submit} />
    </FormDialog>
  );
}

export function DeactivateMachineDialog({ isOpen, onOpenChange, machine }: MachineDialogProps) {
  const { deactivateMachine } = useMachineMutations();
  // The native text is logged by the change itself; the user sees the plain outcome.
  const action = useDialogAction({
    open: isOpen,
    onOpenChange,
    recordId: machine?.id,
    fallback: "Failed to deactivate machine",
    failureText: (failure) => pageMessage(failure, "Failed to deactivate machine"),
    failureShows: "toast",
  });
  if (!machine) return null;

  const token = deactivationToken(machine);
  const details: ConfirmDetail[] = [
    { label: "Machine Name", value: machineDisplayName(machine) },
    { label: "Machine Fingerprint", value: machine.fingerprint, mono: true },
  ];
  if (machine.platform) details.push({ label: "Platform", value: machine.platform });
  if (machine.hostname) details.push({ label: "Hostname", value: <span className="font-mono">{machine.hostname}</span> });

  const confirm = () =>
    action.run(async () => {
      await deactivateMachine.mutateAsync(machine.id);
      return "Machine deactivated successfully";
    });

  return (
    <TypedConfirmDialog
      open={isOpen}
      onOpenChange={action.onOpenChange}
      title="Deactivate Machine"
      description="This action will permanently deactivate the machine and remove it from the license."
      details={details}
      warning="This will deactivate the machine and remove it from the license. This action cannot be undone. The machine will need to be re-activated to access the licensed software."
      name={token}
      placeholder={token}
      confirmLabel="Yes, Deactivate Machine"
      pendingLabel="Deactivating..."
      isPending={action.busy}
      onConfirm={confirm}
      prompt="to confirm"
    />
  );
}

function MutedRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div>
      <div className="text-muted-foreground text-xs font-medium uppercase">{label}</div>
      <div className="text-sm">{children}</div>
    </div>
  );
}

export function ResetHeartbeatDialog({ isOpen, onOpenChange, machine }: MachineDialogProps) {
  const { resetMachineHeartbeat } = useMachineMutations();
  const { busy, error, run, onOpenChange: change } = useDialogAction({
    open: isOpen,
    onOpenChange,
    recordId: machine?.id,
    fallback: "Failed to reset machine heartbeat",
  });
  if (!machine) return null;

  const name = machineDisplayName(machine);
  const interval = heartbeatIntervalText(machine.heartbeat_duration);
  const pending = busy;
  const reset = () =>
    run(async () => {
      await resetMachineHeartbeat.mutateAsync(machine.id);
      return `Heartbeat reset successfully for "${name}"`;
    });

  return (
    <Dialog open={isOpen} onOpenChange={change}>
      <DialogContent className="max-w-[480px]" aria-describedby={undefined}>
        <DialogHeader>
          <DialogTitle className="flex items-center gap-2">
            <RotateCcwIcon className="size-5" />
            Reset Machine Heartbeat
          </DialogTitle>
        </DialogHeader>
        {error && (
          <Alert variant="destructive">
            <AlertDescription>{error}</AlertDescription>
          </Alert>
        )}
        <div className="bg-muted/50 space-y-3 rounded-lg border p-4">
          <MutedRow label="Machine Name">{name}</MutedRow>
          <MutedRow label="Current Heartbeat Status">
            <span className="flex items-center gap-1">
              <ActivityIcon className="size-4" />
              {heartbeatStatusSentence(machine.heartbeat_status)}
            </span>
          </MutedRow>
          {interval && <MutedRow label="Heartbeat Interval">{interval}</MutedRow>}
        </div>
        <div className="flex gap-3 rounded-lg border border-blue-200 bg-blue-50 p-4 text-blue-800">
          <InfoIcon className="mt-0.5 size-4 shrink-0" />
          <div className="text-sm">
            <div className="font-medium">What does this do?</div>
            <div>
              Resetting the heartbeat will clear the current heartbeat status and allow the machine to start fresh
              heartbeat monitoring. This is useful when a machine appears as "dead" but should be marked as "alive".
            </div>
          </div>
        </div>
        <DialogFooter className="pt-4">
          <Button variant="outline" disabled={pending} onClick={() => change(false)}>
            Cancel
          </Button>
          <Button disabled={pending} onClick={reset}>
            {pending ? <Loader2Icon className="animate-spin" /> : <RotateCcwIcon />}
            {pending ? "Resetting..." : "Reset Heartbeat"}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export function MachineDetailsDialog({ isOpen, onOpenChange, machine }: MachineDialogProps) {
  if (!machine) return null;
  const PlatformIcon = platformIcon(machine.platform);
  return (
    <DetailsDialog
      open={isOpen}
      onOpenChange={onOpenChange}
      title="Machine Details"
      description="View detailed information about this machine."
      className="max-w-4xl"
    >
      <CopyableField label="Machine ID" value={machine.id} />
      <DetailField label="Machine Name">
        <div className="text-sm">{machine.name || "—"}</div>
      </DetailField>
      <DetailField label="Machine Fingerprint">
        <CopyableValue
          value={machine.fingerprint}
          successText="Machine fingerprint copied to clipboard"
          failureText="Failed to copy machine fingerprint"
          label="Copy machine fingerprint"
        />
      </DetailField>
      <div className="grid grid-cols-2 gap-4">
        <DetailField label="Platform">
          {machine.platform ? (
            <div className="flex items-center gap-2">
              <PlatformIcon className="size-4" />
              <Badge variant="secondary">{machine.platform}</Badge>
            </div>
          ) : (
            <PlatformText platform={null} />
          )}
        </DetailField>
        <DetailField label="Status">
          <HeartbeatBadges machine={machine} status={machine.heartbeat_status} />
        </DetailField>
      </div>
      <div className="grid grid-cols-2 gap-4">
        <DetailField label="Hostname">
          <div className="font-mono text-sm">{machine.hostname || "—"}</div>
        </DetailField>
        <DetailField label="IP Address">
          <div className="font-mono text-sm">{machine.ip || "—"}</div>
        </DetailField>
      </div>
      <DetailField label="CPU Cores">
        <div className="text-sm">{coresText(machine.cores)}</div>
      </DetailField>
      <div className="grid grid-cols-2 gap-4">
        <DetailField label="Created">
          <div className="text-sm">{localDate(machine.created)}</div>
        </DetailField>
        <DetailField label="Updated">
          <div className="text-sm">{localDate(machine.updated)}</div>
        </DetailField>
      </div>
      <MetadataDetail value={machine.metadata} />
    </DetailsDialog>
  );
}
