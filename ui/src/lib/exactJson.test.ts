import { describe, expect, it } from "vitest";
import { ExactNumber, exactNumbersSupported, isExactNumber, readJson, writeJson } from "./exactJson";

describe("exact JSON", () => {
  it("is available in the engine the tests run in", () => {
    expect(exactNumbersSupported).toBe(true);
  });

  it.each([
    ["9007199254740993", "an integer beyond 2^53"],
    ["-9223372036854775809", "an integer below 64 bits"],
    ["123456789012345678901234567890", "an integer of 30 digits"],
    ["0.1000000000000000055511151231257827", "a decimal longer than a double"],
    ["1.10", "a decimal with a trailing zero"],
    ["5.0", "a whole number written with a fraction"],
    ["1e400", "a number beyond a double's range"],
    ["1E2", "an exponent"],
    ["-0", "minus zero"],
  ])("keeps %s (%s) as written, read and written again", (digits) => {
    const text = `{"a":${digits},"b":[1,${digits}],"c":"x:1.5"}`;
    const value = readJson(text) as { a: unknown; b: unknown[] };
    expect(isExactNumber(value.a)).toBe(true);
    expect(String(value.a)).toBe(digits);
    expect(writeJson(value)).toBe(text);
    expect(writeJson(value, 2)).toContain(`"a": ${digits},`);
  });

  it.each([
    ['{"a":1,"b":-2,"c":9007199254740991,"d":0}'],
    ['{"a":0.5,"b":19.99,"c":-3.25,"d":1e+21}'],
    ['["2024-01-01T12:30:45.123Z",{"t":"12:30.5"}]'],
  ])("reads numbers a JavaScript number holds as written as plain numbers: %s", (text) => {
    const value = readJson(text);
    expect(JSON.stringify(value)).toBe(text);
    expect(value).toEqual(JSON.parse(text));
  });

  it("throws for a text that is not JSON, as JSON.parse does", () => {
    expect(() => readJson("{oops")).toThrow(SyntaxError);
    expect(() => readJson('{"a":1.5,')).toThrow(SyntaxError);
  });

  it("gives an exact number's nearest JavaScript number for arithmetic", () => {
    const n = new ExactNumber("9007199254740993");
    expect(Number(n)).toBe(9007199254740992);
    expect(`${n}`).toBe("9007199254740993");
  });
});
