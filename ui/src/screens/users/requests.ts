import type { CreateUserRequestDto, UpdateUserRequestDto } from "@/bindings";
import { metadataFromText } from "@/lib/metadata";
import { typedText, updateRequest } from "@/screens/kit/changes";
import type { UserFormValues } from "./schema";

/** The create dialog's request, members in the order the native record lists them. */
export function createUserRequest(values: UserFormValues): CreateUserRequestDto {
  return {
    email: values.email,
    first_name: typedText(values.first_name),
    last_name: typedText(values.last_name),
    role: typedText(values.role),
    permissions: values.permissions && values.permissions.length > 0 ? values.permissions : null,
    metadata: metadataFromText(values.metadata),
  };
}

/** The members an edit can change, as the request carries them. */
function editedMembers(values: UserFormValues) {
  return {
    email: values.email,
    first_name: typedText(values.first_name),
    last_name: typedText(values.last_name),
    role: typedText(values.role),
  };
}

/**
 * The edit dialog's request: only the members the user changed. An emptied name or metadata goes
 * as null, which clears it (the metadata to an empty object); a role cannot be emptied, so a
 * blank one is no change. Metadata is compared as the text the form opened with. Permissions
 * cannot be changed here.
 */
export function updateUserRequest(values: UserFormValues, initial: UserFormValues): UpdateUserRequestDto {
  return updateRequest(editedMembers(values), editedMembers(initial), {
    unclearable: ["email", "role"],
    metadata: { next: values.metadata, start: initial.metadata },
  });
}
