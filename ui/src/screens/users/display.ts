import type { UserResponse } from "@/bindings";
import type { BadgeVariant } from "@/screens/kit/display";
type Named = Pick<UserResponse, "full_name" | "first_name" | "last_name">;

/** The table and the change dialogs name a nameless user so; the details dialog says more. */
export const UNNAMED_USER = "Unnamed User";
export const NO_NAME_PROVIDED = "No name provided";

export function userDisplayName(user: Named, fallback: string): string {
  if (user.full_name) return user.full_name;
  const joined = `${user.first_name ?? ""} ${user.last_name ?? ""}`.trim();
  return joined ? joined : fallback;
}

/** How a toast names a user: the full name as the service keeps it, else the e-mail. */
export function userToastName(user: Pick<UserResponse, "full_name" | "email">): string {
  return user.full_name ? user.full_name : user.email;
}

/** Each word's first letter in upper case ("read-only admin" reads "Read-only Admin"). */
export function capitalizeWords(text: string): string {
  return text.replace(/(^|\s)(\S)/g, (_match, space: string, letter: string) => space + letter.toUpperCase());
}

const STATUS_BADGES = new Map<string, { label: string; variant: BadgeVariant }>([
  ["active", { label: "Active", variant: "default" }],
  ["inactive", { label: "Inactive", variant: "secondary" }],
  ["banned", { label: "Banned", variant: "destructive" }],
]);

/** Label and variant of a status in any case; the label as shown ("BANNED" shows as Banned). */
export function userStatusBadge(status: string | null | undefined): { label: string; variant: BadgeVariant } {
  const text = status ?? "";
  const badge = STATUS_BADGES.get(text.toLowerCase()) ?? { label: text, variant: "outline" as const };
  return { ...badge, label: capitalizeWords(badge.label.toLowerCase()) };
}

const GREY = "bg-gray-100 text-gray-800 hover:bg-gray-200";

const ROLE_CLASSES = new Map<string, string>([
  ["admin", "bg-red-100 text-red-800 hover:bg-red-200"],
  ["developer", "bg-blue-100 text-blue-800 hover:bg-blue-200"],
  ["sales-agent", "bg-pink-100 text-pink-800 hover:bg-pink-200"],
  ["support-agent", "bg-cyan-100 text-cyan-800 hover:bg-cyan-200"],
  ["read-only", GREY],
  ["user", "bg-indigo-100 text-indigo-800 hover:bg-indigo-200"],
]);

/** The role as received with capitalised words, on its own colour (grey for any other role). */
export function userRoleBadge(role: string | null | undefined): { label: string; className: string } {
  const text = role ?? "";
  return { label: capitalizeWords(text), className: ROLE_CLASSES.get(text.toLowerCase()) ?? GREY };
}

/** "3 permissions", also "1 permissions"; "No permissions" for none. */
export function permissionsText(permissions: string[] | null | undefined): string {
  return permissions && permissions.length > 0 ? `${permissions.length} permissions` : "No permissions";
}

// Status compared exactly: the row menu offers what the service's status allows.
export const canBanUser = (user: Pick<UserResponse, "status">) => user.status === "active" || user.status === "inactive";
export const canUnbanUser = (user: Pick<UserResponse, "status">) => user.status === "banned";
export const canDeleteUser = (user: Pick<UserResponse, "status">) => user.status !== "active";
