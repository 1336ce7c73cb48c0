import type { CreateUserRequestDto, UpdateUserRequestDto, UserResponse } from "@/bindings";
import { metadataFromText } from "@/lib/metadata";
import { changedMembers, sameMetadataText } from "@/screens/kit/changes";
import { userFormDefaults, type UserFormValues } from "./schema";

const textOrNull = (text: string | undefined) => (text ? text : null);

/** The create dialog's request, members in the order the native record lists them. */
export function createUserRequest(values: UserFormValues): CreateUserRequestDto {
  return {
    email: values.email,
    first_name: textOrNull(values.first_name),
    last_name: textOrNull(values.last_name),
    role: textOrNull(values.role),
    permissions: values.permissions && values.permissions.length > 0 ? values.permissions : null,
    metadata: metadataFromText(values.metadata),
  };
}

/** The members an edit can change, as the request carries them. */
function editedMembers(values: UserFormValues) {
  return {
    email: values.email,
    first_name: textOrNull(values.first_name),
    last_name: textOrNull(values.last_name),
    role: textOrNull(values.role),
  };
}

/**
 * The edit dialog's request: only the members the user changed. An emptied name or metadata goes
 * as null, which clears it (the metadata to an empty object); a role cannot be emptied, so a
 * blank one is no change. Metadata is compared as the text the form opened with. Permissions
 * cannot be changed here.
 */
export function updateUserRequest(
  user: UserResponse,
  values: UserFormValues,
): { userId: string; data: UpdateUserRequestDto } {
  const initial = userFormDefaults(user);
  const data: UpdateUserRequestDto = changedMembers(editedMembers(values), editedMembers(initial));
  if (data.role === null) delete data.role;
  if (!sameMetadataText(values.metadata, initial.metadata)) data.metadata = metadataFromText(values.metadata);
  return { userId: user.id, data };
}
