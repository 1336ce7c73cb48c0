import { describe, expect, it } from "vitest";
import type { UserResponse } from "@/bindings";
import { createUserRequest, updateUserRequest } from "./requests";
import { userFormDefaults } from "./schema";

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
  it("with nothing changed sends nulls and the metadata as the text reads", () => {
    const request = updateUserRequest(user, userFormDefaults(user));
    expect(JSON.stringify(request)).toBe(
      '{"userId":"u-1","data":{"email":null,"first_name":null,"last_name":null,"role":null,"metadata":{"team":"core"}}}',
    );
  });

  it("sends only the changed members; an emptied name or metadata is null", () => {
    const values = { ...userFormDefaults(user), email: "ada@lovelace.dev", first_name: "", role: "admin", metadata: "" };
    expect(updateUserRequest(user, values).data).toEqual({
      email: "ada@lovelace.dev",
      first_name: null,
      last_name: null,
      role: "admin",
      metadata: null,
    });
  });
});
