// Every user, for the licence form's owner select.
import type { UserResponse } from "@/bindings";
import { allRecordsQueryAtom } from "@/data/allRecords";
import { useRecordChoices, type RecordOption } from "@/screens/kit";
import { USER_FILTER_DEFAULTS } from "./data";

export const allUsersQueryAtom = allRecordsQueryAtom({
  procedure: "user.list_users",
  // The users screen's own filter record, unfiltered: the same users it lists.
  pageInput: (page_number, page_size) => ({ ...USER_FILTER_DEFAULTS, limit: null, page_size, page_number }),
});

const userOption = (user: UserResponse): RecordOption => ({ value: user.id, label: user.email, detail: user.id.slice(0, 8) });

export function useUserChoices() {
  return useRecordChoices(allUsersQueryAtom, userOption);
}
