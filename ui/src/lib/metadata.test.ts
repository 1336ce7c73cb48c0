import { describe, expect, it } from "vitest";
import { isMetadataText, metadataFromText, parseMetadataText } from "./metadata";

describe("metadata text", () => {
  it.each([
    ["", true, null],
    [" \n\t", true, null],
    ['{"team": "ops", "tier": [1, 2]}', true, { team: "ops", tier: [1, 2] }],
    ["{}", true, {}],
    ["{team}", false, null],
    ["[1, 2]", false, null],
    ["42", false, null],
    ["null", false, null],
    ['"text"', false, null],
  ])("%j: accepted %s, sent as %o", (text, accepted, sent) => {
    expect(isMetadataText(text)).toBe(accepted);
    expect(metadataFromText(text)).toEqual(sent);
  });

  it("reads any JSON value, and null for a blank or broken text", () => {
    expect(parseMetadataText("[1]")).toEqual([1]);
    expect(parseMetadataText("  ")).toBeNull();
    expect(parseMetadataText("{oops")).toBeNull();
  });
});
