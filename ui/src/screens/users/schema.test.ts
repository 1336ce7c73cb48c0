import { describe, expect, it } from "vitest";
import type { UserResponse } from "@/bindings";
import { parsePermissionsText, userFormDefaults, userFormSchema } from "./schema";

function messageFor(values: Record<string, unknown>, member: string) {
  const result = userFormSchema.safeParse({ email: "ada@example.com", ...values });
  return result.success ? undefined : result.error.issues.find((i) => i.path[0] === member)?.message;
}

describe("user form validation", () => {
  it.each([
    ["ada@example.com", undefined],
    ["o'brien+tag@mail.example.co", undefined],
    ["first.last_-@sub-domain.example.org", undefined],
    ["", "Must be a valid email address"],
    ["ada@localhost", "Must be a valid email address"],
    [".ada@example.com", "Must be a valid email address"],
    ["ada..l@example.com", "Must be a valid email address"],
    ["ada@example..com", "Must be a valid email address"],
    ["ada.@example.com", "Must be a valid email address"],
    ["ada@example.c", "Must be a valid email address"],
    ["ada@example.c0m", "Must be a valid email address"],
    ["ada@-example.com", "Must be a valid email address"],
    ["adà@example.com", "Must be a valid email address"],
  ])("e-mail %j gives %s", (email, message) => {
    expect(messageFor({ email }, "email")).toBe(message);
  });

  it.each([
    ["", undefined],
    ["   ", undefined],
    ['{"team": "backend"}', undefined],
    ["{team}", "Metadata must be a JSON object"],
    ["[]", "Metadata must be a JSON object"],
    ["true", "Metadata must be a JSON object"],
  ])("metadata %j gives %s", (metadata, message) => {
    expect(messageFor({ metadata }, "metadata")).toBe(message);
  });
});

describe("permissions text", () => {
  it.each([
    ["licenses.create, licenses.read", ["licenses.create", "licenses.read"]],
    [" , ,, ", []],
    ["", []],
  ])("%j names %o", (text, permissions) => {
    expect(parsePermissionsText(text)).toEqual(permissions);
  });
});

describe("form starting values", () => {
  it("takes the record's values and its metadata as indented JSON", () => {
    const user = {
      id: "u-1",
      email: "ada@example.com",
      first_name: "Ada",
      last_name: null,
      full_name: "Ada",
      status: "active",
      role: "admin",
      permissions: null,
      metadata: { team: "core" },
      created: "",
      updated: "",
    } satisfies UserResponse;
    expect(userFormDefaults(user)).toEqual({
      email: "ada@example.com",
      first_name: "Ada",
      last_name: "",
      role: "admin",
      permissions: [],
      metadata: '{\n  "team": "core"\n}',
    });
    expect(userFormDefaults()).toMatchObject({ email: "", role: "", metadata: "" });
  });
});
