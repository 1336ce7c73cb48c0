import type { CreateUserRequestDto, UpdateUserRequestDto, UserResponse } from "@/bindings";
import { metadataFromText } from "@/lib/metadata";
import type { UserFormValues } from "./schema";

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

const changedOrNull = (entered: string | undefined, stored: string | null) =>
  entered && entered !== stored ? entered : null;

/**
 * The edit dialog's request: a member goes out only when it changed (null is
 * "unchanged" to the native side, so an emptied name stays as it was); the
 * metadata always goes out as the text reads. Permissions cannot be changed.
 */
export function updateUserRequest(
  user: UserResponse,
  values: UserFormValues,
): { userId: string; data: UpdateUserRequestDto } {
  return {
    userId: user.id,
    data: {
      email: values.email !== user.email ? values.email : null,
      first_name: changedOrNull(values.first_name, user.first_name),
      last_name: changedOrNull(values.last_name, user.last_name),
      role: changedOrNull(values.role, user.role),
      metadata: metadataFromText(values.metadata),
    },
  };
}
