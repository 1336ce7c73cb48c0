// Every user, for the licence form's owner select.
import type { UserResponse } from "@/bindings";
import { useRecordChoices, type RecordOption } from "@/screens/kit";

const userOption = (user: UserResponse): RecordOption => ({ value: user.id, label: user.email, detail: user.id.slice(0, 8) });

export function useUserChoices() {
  return useRecordChoices("user", userOption);
}
