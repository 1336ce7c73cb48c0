import { describe, expect, it } from "vitest";
import type { UpdateUserRequestDto, UserResponse } from "@/bindings";
import { createUserRequest, updateUserRequest } from "./requests";
import { userFormDefaults, type UserFormValues } from "./schema";

const user: UserResponse = {
  id: "u-1",
  email: "ada@example.com",
  first_name: "Ada",
  last_name: "Lovelace",
  full_name: "Ada Lovelace",
  status: "active",
  role: "developer",
  permissions: ["licenses.read"],
  metadata: { team: "core" },
  created: "2026-01-02T03:04:05Z",
  updated: "2026-01-02T03:04:05Z",
};

describe("create request", () => {
  it("lists the members in the record's order, empty texts and lists as null", () => {
    const request = createUserRequest({
      email: "ada@example.com",
      first_name: "",
      last_name: "",
      role: "",
      permissions: [],
      metadata: "  ",
    });
    expect(JSON.stringify(request)).toBe(
      '{"email":"ada@example.com","first_name":null,"last_name":null,"role":null,"permissions":null,"metadata":null}',
    );
  });

  it("sends what was entered", () => {
    expect(
      createUserRequest({
        email: "ada@example.com",
        first_name: "Ada",
        last_name: "L",
        role: "admin",
        permissions: ["licenses.create", "licenses.read"],
        metadata: '{"team": "backend"}',
      }),
    ).toEqual({
      email: "ada@example.com",
      first_name: "Ada",
      last_name: "L",
      role: "admin",
      permissions: ["licenses.create", "licenses.read"],
      metadata: { team: "backend" },
    });
  });
});

describe("edit request", () => {
  it.each<[string, Partial<UserFormValues>, UpdateUserRequestDto]>([
    ["an untouched form sends nothing", {}, {}],
    ["an emptied first and last name and metadata are cleared", { first_name: "", last_name: "", metadata: "" }, { first_name: null, last_name: null, metadata: null }],
    ["changed members go alone", { email: "ada@lovelace.dev", role: "admin" }, { email: "ada@lovelace.dev", role: "admin" }],
    ["metadata goes when its text changed", { metadata: '{"team": "ops"}' }, { metadata: { team: "ops" } }],
    ["an emptied role is no change", { role: "" }, {}],
    ["names of only blanks are cleared", { first_name: " ", last_name: "\t" }, { first_name: null, last_name: null }],
  ])("%s", (_name, typed, sent) => {
    expect(updateUserRequest({ ...userFormDefaults(user), ...typed }, userFormDefaults(user))).toEqual(sent);
  });
});
