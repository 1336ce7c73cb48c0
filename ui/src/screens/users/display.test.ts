import { describe, expect, it } from "vitest";
import {
  canBanUser,
  canDeleteUser,
  canUnbanUser,
  permissionsText,
  userDisplayName,
  userRoleBadge,
  userStatusBadge,
  userToastName,
} from "./display";

describe("user names", () => {
  it.each([
    [{ full_name: "Ada Lovelace", first_name: "Ada", last_name: "L" }, "Ada Lovelace"],
    [{ full_name: null, first_name: "Ada", last_name: null }, "Ada"],
    [{ full_name: "", first_name: null, last_name: "Byron" }, "Byron"],
    [{ full_name: null, first_name: " ", last_name: "" }, "Unnamed User"],
    [{ full_name: null, first_name: null, last_name: null }, "Unnamed User"],
  ])("%o is shown as %s", (names, shown) => {
    expect(userDisplayName(names, "Unnamed User")).toBe(shown);
  });

  it("announces a user by the full name, else the e-mail", () => {
    expect(userToastName({ full_name: "Ada Lovelace", email: "ada@example.com" })).toBe("Ada Lovelace");
    expect(userToastName({ full_name: null, email: "ada@example.com" })).toBe("ada@example.com");
  });
});

describe("status and role badges", () => {
  it.each([
    ["active", "Active", "default"],
    ["inactive", "Inactive", "secondary"],
    ["BANNED", "Banned", "destructive"],
    ["PENDING REVIEW", "Pending Review", "outline"],
    ["", "", "outline"],
    ["toString", "Tostring", "outline"],
  ])("status %j reads %j on a %s badge", (status, label, variant) => {
    expect(userStatusBadge(status)).toEqual({ label, variant });
  });

  it.each([
    ["admin", "Admin", "bg-red-100 text-red-800 hover:bg-red-200"],
    ["developer", "Developer", "bg-blue-100 text-blue-800 hover:bg-blue-200"],
    ["sales-agent", "Sales-agent", "bg-pink-100 text-pink-800 hover:bg-pink-200"],
    ["support-agent", "Support-agent", "bg-cyan-100 text-cyan-800 hover:bg-cyan-200"],
    ["read-only", "Read-only", "bg-gray-100 text-gray-800 hover:bg-gray-200"],
    ["USER", "USER", "bg-indigo-100 text-indigo-800 hover:bg-indigo-200"],
    ["license", "License", "bg-gray-100 text-gray-800 hover:bg-gray-200"],
    ["constructor", "Constructor", "bg-gray-100 text-gray-800 hover:bg-gray-200"],
  ])("role %s reads %s on %s", (role, label, className) => {
    expect(userRoleBadge(role)).toEqual({ label, className });
  });

  it.each([
    [["licenses.read"], "1 permissions"],
    [["a", "b", "c"], "3 permissions"],
    [[], "No permissions"],
    [null, "No permissions"],
  ])("permissions %o read %s", (permissions, text) => {
    expect(permissionsText(permissions)).toBe(text);
  });
});

describe("row menu predicates", () => {
  it.each([
    ["active", true, false, false],
    ["inactive", true, false, true],
    ["banned", false, true, true],
    ["Active", false, false, true],
  ])("a user %s: ban %s, unban %s, delete %s", (status, ban, unban, remove) => {
    const user = { status };
    expect([canBanUser(user), canUnbanUser(user), canDeleteUser(user)]).toEqual([ban, unban, remove]);
  });
});
