import { describe, expect, it } from "vitest";
import { z } from "zod";
import { editResolver, metadataField, requiredText, wholeNumberField } from "./formRules";

const schema = z.object({
  name: requiredText("Name is required"),
  ip: z.string().refine((text) => text === "" || /^\d+\.\d+\.\d+\.\d+$/.test(text), "Must be a valid IP address"),
  limit: wholeNumberField("Limit"),
  metadata: metadataField(),
  note: z.string().optional(),
});
type Values = z.infer<typeof schema>;

const stored: Values = { name: "Box", ip: "2001:db8::1", limit: null, metadata: "", note: undefined };
const options = { fields: {}, shouldUseNativeValidation: false } as never;

async function messages(values: Partial<Values>, initial: Values | null) {
  const result = await editResolver<Values>(schema, initial)({ ...stored, ...values } as Values, undefined, options);
  return Object.fromEntries(Object.entries(result.errors).map(([key, error]) => [key, (error as { message?: string }).message]));
}

describe("editResolver", () => {
  it("lets a stored value the schema would refuse stand while another field changes", async () => {
    expect(await messages({ name: "Box 2" }, stored)).toEqual({});
  });

  it("checks a field once the user changed it, and again once it holds the stored value", async () => {
    expect(await messages({ ip: "10.0.0" }, stored)).toEqual({ ip: "Must be a valid IP address" });
    expect(await messages({ ip: "2001:db8::1" }, stored)).toEqual({});
  });

  it("checks every field where there is nothing stored (a new record)", async () => {
    expect(await messages({}, null)).toEqual({ ip: "Must be a valid IP address" });
  });

  it.each([
    ["a name of only blanks", { name: "  " }, { name: "Name is required" }],
    ["a fraction", { limit: 1.5 }, { limit: "Limit must be a whole number" }],
    ["text that is no number", { limit: Number.NaN }, { limit: "Limit must be a number" }],
    ["0", { limit: 0 }, { limit: "Limit must be positive" }],
    ["a JSON value that is no object", { metadata: "1.10" }, { metadata: "Metadata must be a JSON object" }],
    ["text that is no JSON", { metadata: "{" }, { metadata: "Metadata must be a JSON object" }],
  ])("refuses %s under its field", async (_name, values, expected) => {
    expect(await messages(values, stored)).toEqual(expected);
  });

  it("hands on the values it checked", async () => {
    const result = await editResolver<Values>(schema, stored)({ ...stored, name: "Box 2", limit: 3 }, undefined, options);
    expect(result.values).toMatchObject({ name: "Box 2", ip: "2001:db8::1", limit: 3 });
  });
});
