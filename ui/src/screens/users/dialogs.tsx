import { PlusIcon } from "lucide-react";
import type { UserResponse } from "@/bindings";
import { Alert, AlertDescription } from "@/kit/alert";
import { Badge } from "@/kit/badge";
import { Button } from "@/kit/button";
import { localDate } from "@/lib/dates";
import {
  ConfirmDialog,
  CopyableField,
  DetailField,
  DetailsDialog,
  FormDialog,
  MetadataDetail,
  useDialogAction,
} from "@/screens/kit";
import { UserRoleBadge, UserStatusBadge } from "./columns";
import { useUserDialogs, useUserMutations } from "./data";
import { NO_NAME_PROVIDED, UNNAMED_USER, userDisplayName, userToastName } from "./display";
import { USER_FORM_ID, UserForm } from "./Form";
import { isEmptyUpdate, NOTHING_TO_UPDATE } from "@/screens/kit/changes";
import { createUserRequest, updateUserRequest } from "./requests";
import { userFormDefaults, type UserFormValues } from "./schema";

interface OpenProps {
  isOpen: boolean;
  onOpenChange: (open: boolean) => void;
}

interface UserDialogProps extends OpenProps {
  user: UserResponse | null;
}

function ErrorAlert({ error }: { error: string | null }) {
  if (!error) return null;
  return (
    <Alert variant="destructive">
      <AlertDescription>{error}</AlertDescription>
    </Alert>
  );
}

export function AddUserButton() {
  const { handleCreateUser } = useUserDialogs().handlers;
  return (
    <Button size="sm" className="min-w-[120px]" onClick={handleCreateUser}>
      <PlusIcon />
      Add User
    </Button>
  );
}

export function CreateUserDialog({ isOpen, onOpenChange }: OpenProps) {
  const { createUser } = useUserMutations();
  const action = useDialogAction({
    open: isOpen,
    onOpenChange,
    consoleText: "Failed to create user:",
    fallback: "Failed to create user",
  });
  const submit = (values: UserFormValues) =>
    action.run(async () => {
      const user = await createUser.mutateAsync(createUserRequest(values));
      return `User "${userToastName(user)}" created successfully!`;
    });

  return (
    <FormDialog
      open={isOpen}
      onOpenChange={action.onOpenChange}
      title="Create New User"
      description="Create a new user account for your system."
      formId={USER_FORM_ID}
      submitLabel="Create User"
      pendingLabel="Creating..."
      isPending={action.busy}
      error={action.error}
    >
      <UserForm mode="create" onSubmit={submit} />
    </FormDialog>
  );
}

export function EditUserDialog({ isOpen, onOpenChange, user }: UserDialogProps) {
  const { updateUser } = useUserMutations();
  const action = useDialogAction({
    open: isOpen,
    onOpenChange,
    recordId: user?.id,
    consoleText: "Failed to update user:",
    fallback: "Failed to update user",
  });
  if (!user) return null;
  const submit = (values: UserFormValues) => {
    const data = updateUserRequest(values, userFormDefaults(user));
    if (isEmptyUpdate(data)) return action.refuse(NOTHING_TO_UPDATE);
    return action.run(async () => {
      const updated = await updateUser.mutateAsync({ userId: user.id, data });
      return `User "${userToastName(updated)}" updated successfully!`;
    });
  };

  return (
    <FormDialog
      open={isOpen}
      onOpenChange={action.onOpenChange}
      title="Edit User"
      description="Update the user account information."
      formId={USER_FORM_ID}
      submitLabel="Update User"
      pendingLabel="Updating..."
      isPending={action.busy}
      error={action.error}
    >
      <UserForm mode="edit" initialData={user} onSubmit={submit} />
    </FormDialog>
  );
}

type Confirmable = "deleteUser" | "banUser" | "unbanUser";

interface ConfirmationText {
  mutation: Confirmable;
  title: string;
  description: string;
  action: string;
  running: string;
  destructive: boolean;
  ending: string;
  consoleText: string;
  fallback: string;
}

const CONFIRMATIONS: Record<"delete" | "ban" | "unban", ConfirmationText> = {
  delete: {
    mutation: "deleteUser",
    title: "Delete User",
    description: "Are you sure you want to delete this user? This action cannot be undone.",
    action: "Delete User",
    running: "Deleting...",
    destructive: true,
    ending: " deleted successfully!",
    consoleText: "Failed to delete user:",
    fallback: "Failed to delete user",
  },
  ban: {
    mutation: "banUser",
    title: "Ban User",
    description: "Are you sure you want to ban this user? They will no longer be able to access the system.",
    action: "Ban User",
    running: "Banning...",
    destructive: true,
    ending: " banned successfully!",
    consoleText: "Failed to ban user:",
    fallback: "Failed to ban user",
  },
  unban: {
    mutation: "unbanUser",
    title: "Unban User",
    description: "Are you sure you want to unban this user? They will regain access to the system.",
    action: "Unban User",
    running: "Unbanning...",
    destructive: false,
    ending: " unbanned successfully!",
    consoleText: "Failed to unban user:",
    fallback: "Failed to unban user",
  },
};

function UserConfirmDialog({ isOpen, onOpenChange, user, kind }: UserDialogProps & { kind: keyof typeof CONFIRMATIONS }) {
  const text = CONFIRMATIONS[kind];
  const mutation = useUserMutations()[text.mutation];
  const action = useDialogAction({
    open: isOpen,
    onOpenChange,
    recordId: user?.id,
    consoleText: text.consoleText,
    fallback: text.fallback,
  });
  if (!user) return null;
  const confirm = () =>
    action.run(async () => {
      await mutation.mutateAsync(user.id);
      return `User "${userToastName(user)}"${text.ending}`;
    });

  return (
    <ConfirmDialog
      open={isOpen}
      onOpenChange={action.onOpenChange}
      title={text.title}
      description={text.description}
      confirmLabel={text.action}
      pendingLabel={text.running}
      destructive={text.destructive}
      isPending={action.busy}
      onConfirm={confirm}
    >
      <ErrorAlert error={action.error} />
      <div className="bg-muted/50 rounded-lg border p-4">
        <div className="font-medium">{userDisplayName(user, UNNAMED_USER)}</div>
        <div className="text-muted-foreground text-sm">{user.email}</div>
        <div className="text-muted-foreground text-xs">
          Role: {user.role} • Status: {user.status}
        </div>
      </div>
    </ConfirmDialog>
  );
}

export const DeleteUserDialog = (props: UserDialogProps) => <UserConfirmDialog {...props} kind="delete" />;
export const BanUserDialog = (props: UserDialogProps) => <UserConfirmDialog {...props} kind="ban" />;
export const UnbanUserDialog = (props: UserDialogProps) => <UserConfirmDialog {...props} kind="unban" />;

export function UserDetailsDialog({ isOpen, onOpenChange, user }: UserDialogProps) {
  if (!user) return null;
  const permissions = user.permissions ?? [];
  return (
    <DetailsDialog
      open={isOpen}
      onOpenChange={onOpenChange}
      title="User Details"
      description="View detailed information about this user account."
      className="max-w-4xl"
    >
      <CopyableField label="User ID" value={user.id} />
      <DetailField label="Full Name">
        <div className="text-sm">{userDisplayName(user, NO_NAME_PROVIDED)}</div>
      </DetailField>
      <DetailField label="Email">
        <div className="font-mono text-sm">{user.email}</div>
      </DetailField>
      <div className="grid grid-cols-2 gap-4">
        <DetailField label="Status">
          <UserStatusBadge status={user.status} />
        </DetailField>
        <DetailField label="Role">
          <UserRoleBadge role={user.role} variant="secondary" className="font-medium" />
        </DetailField>
      </div>
      {permissions.length > 0 && (
        <DetailField label={`Permissions (${permissions.length})`}>
          <div className="flex flex-wrap gap-1">
            {permissions.map((permission) => (
              <Badge key={permission} variant="outline" className="font-mono text-xs">
                {permission}
              </Badge>
            ))}
          </div>
        </DetailField>
      )}
      {(user.first_name || user.last_name) && (
        <div className="grid grid-cols-2 gap-4">
          {user.first_name && (
            <DetailField label="First Name">
              <div className="text-sm">{user.first_name}</div>
            </DetailField>
          )}
          {user.last_name && (
            <DetailField label="Last Name">
              <div className="text-sm">{user.last_name}</div>
            </DetailField>
          )}
        </div>
      )}
      <div className="grid grid-cols-2 gap-4">
        <DetailField label="Created">
          <div className="text-sm">{localDate(user.created)}</div>
        </DetailField>
        <DetailField label="Last Updated">
          <div className="text-sm">{localDate(user.updated)}</div>
        </DetailField>
      </div>
      <MetadataDetail value={user.metadata} />
    </DetailsDialog>
  );
}
