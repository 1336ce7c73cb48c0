// Every user, for the licence form's owner select.
import type { UserResponse } from "@/bindings";
import { allRecordsQueryAtom } from "@/data/allRecords";
import { useRecordChoices, type RecordOption } from "@/screens/kit";

export const allUsersQueryAtom = allRecordsQueryAtom({
  procedure: "user.list_users",
  pageInput: (page_number, page_size) => ({
    limit: null,
    page_size,
    page_number,
    status: null,
    assigned: null,
    product: null,
    group: null,
    roles: null,
    metadata: null,
  }),
});

const userOption = (user: UserResponse): RecordOption => ({ value: user.id, label: user.email, detail: user.id.slice(0, 8) });

export function useUserChoices() {
  return useRecordChoices(allUsersQueryAtom, userOption);
}
