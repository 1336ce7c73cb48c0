import { describe, expect, it } from "vitest";
import { isMetadataText, metadataFormText, metadataFromText, parseMetadataText } from "./metadata";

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
    ["9007199254740993", false, null],
    ["1.10", false, null],
    ["1e400", false, null],
  ])("%j: accepted %s, sent as %o", (text, accepted, sent) => {
    expect(isMetadataText(text)).toBe(accepted);
    expect(metadataFromText(text)).toEqual(sent);
  });

  it("reads any JSON value, and null for a blank or broken text", () => {
    expect(parseMetadataText("[1]")).toEqual([1]);
    expect(parseMetadataText("  ")).toBeNull();
    expect(parseMetadataText("{oops")).toBeNull();
  });

  it.each([
    ["an integer beyond 2^53", '{"big":9007199254740993}', '{\n  "big": 9007199254740993\n}'],
    ["a decimal longer than a double", '{"dec":0.1000000000000000055511151231257827}', '{\n  "dec": 0.1000000000000000055511151231257827\n}'],
    ["integers beyond 64 bits, exponents, trailing zeros", '{"n":[-9223372036854775809,1e400,1.10]}', '{\n  "n": [\n    -9223372036854775809,\n    1e400,\n    1.10\n  ]\n}'],
  ])("keeps %s digit for digit from the form's text to the request and back", (_name, compact, shown) => {
    for (const text of [compact, shown]) {
      const sent = metadataFromText(text);
      expect(isMetadataText(text)).toBe(true);
      expect(JSON.stringify(sent)).toBe(compact);
      expect(metadataFormText(sent)).toBe(shown);
    }
  });

  it.each([
    ["none", null, ""],
    ["an object without members", {}, ""],
    ["an object", { team: "ops" }, '{\n  "team": "ops"\n}'],
  ])("starts a form with %s as %j", (_name, metadata, text) => {
    expect(metadataFormText(metadata)).toBe(text);
  });
});
