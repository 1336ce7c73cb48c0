import type { ColumnDef } from "@tanstack/react-table";
import { BanIcon, EyeIcon, PlayIcon, SquarePenIcon, Trash2Icon } from "lucide-react";
import type { UserResponse } from "@/bindings";
import { Badge } from "@/kit/badge";
import { cn } from "@/kit/cn";
import { localDate } from "@/lib/dates";
import { CellText, menuColumn, type RowMenuEntry, sortable } from "@/screens/kit";
import {
  canBanUser,
  canDeleteUser,
  canUnbanUser,
  permissionsText,
  UNNAMED_USER,
  userDisplayName,
  userRoleBadge,
  userStatusBadge,
} from "./display";

export function UserStatusBadge({ status }: { status: string }) {
  const badge = userStatusBadge(status);
  return (
    <Badge variant={badge.variant} className="text-xs">
      {badge.label}
    </Badge>
  );
}

export function UserRoleBadge({ role, variant, className }: { role: string; variant?: "secondary"; className?: string }) {
  const badge = userRoleBadge(role);
  return (
    <Badge variant={variant} className={cn("text-xs", badge.className, className)}>
      {badge.label}
    </Badge>
  );
}

export interface UserRowHandlers {
  onViewUser: (user: UserResponse) => void;
  onEditUser: (user: UserResponse) => void;
  onDeleteUser: (user: UserResponse) => void;
  onBanUser: (user: UserResponse) => void;
  onUnbanUser: (user: UserResponse) => void;
}

function userMenu(handlers: UserRowHandlers): RowMenuEntry<UserResponse>[] {
  return [
    { label: "View Details", icon: EyeIcon, onSelect: handlers.onViewUser },
    { label: "Edit User", icon: SquarePenIcon, onSelect: handlers.onEditUser },
    "separator",
    { label: "Ban User", icon: BanIcon, onSelect: handlers.onBanUser, show: canBanUser },
    { label: "Unban User", icon: PlayIcon, onSelect: handlers.onUnbanUser, show: canUnbanUser },
    "separator",
    { label: "Delete User", icon: Trash2Icon, onSelect: handlers.onDeleteUser, show: canDeleteUser, destructive: true },
  ];
}

export function userColumns(handlers: UserRowHandlers): ColumnDef<UserResponse>[] {
  return [
    {
      id: "email",
      accessorKey: "email",
      header: sortable("User"),
      meta: { grow: 2, minWidth: 8 },
      cell: ({ row }) => (
        <div>
          <CellText text={userDisplayName(row.original, UNNAMED_USER)} className="font-medium" />
          <CellText text={row.original.email} className="text-muted-foreground text-sm" />
        </div>
      ),
    },
    {
      id: "status",
      accessorKey: "status",
      header: sortable("Status"),
      meta: { width: 6, minWidth: 5.5 },
      cell: ({ row }) => <UserStatusBadge status={row.original.status} />,
    },
    {
      id: "role",
      accessorKey: "role",
      header: sortable("Role"),
      meta: { width: 8.5, minWidth: 5.5 },
      cell: ({ row }) => <UserRoleBadge role={row.original.role} />,
    },
    {
      id: "permissions",
      header: "Permissions",
      enableSorting: false,
      meta: { width: 7.5, minWidth: 6 },
      cell: ({ row }) => (
        <CellText text={permissionsText(row.original.permissions)} className="text-muted-foreground text-sm" />
      ),
    },
    {
      id: "created",
      accessorKey: "created",
      header: sortable("Created"),
      meta: { width: 6.5, minWidth: 6 },
      cell: ({ row }) => <CellText text={localDate(row.original.created)} className="text-muted-foreground text-sm" />,
    },
    menuColumn(userMenu(handlers)),
  ];
}
