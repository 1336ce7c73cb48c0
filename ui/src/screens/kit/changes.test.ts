import { describe, expect, it } from "vitest";
import { readJson } from "@/lib/exactJson";
import { isEmptyUpdate, sameValue, typedText, updateRequest } from "./changes";

describe("sameValue", () => {
  it.each([
    ["equal texts", "a", "a", true],
    ["NaN and NaN (a field of text that is no number, untouched)", Number.NaN, Number.NaN, true],
    ["0 and -0", 0, -0, false],
    ["lists in another order", ["a", "b"], ["b", "a"], false],
    ["objects member by member", { a: [1, { b: null }] }, { a: [1, { b: null }] }, true],
    ["an object with one member more", { a: 1 }, { a: 1, b: undefined }, false],
    ["two dates of one instant", new Date(2031, 4, 1, 9, 41, 27, 512), new Date(2031, 4, 1, 9, 41, 27, 512), true],
    ["two dates a few seconds apart", new Date(2031, 4, 1, 9, 41, 27), new Date(2031, 4, 1, 9, 41, 0), false],
    ["a date and none", new Date(2031, 4, 1), undefined, false],
    ["numbers kept as written, 1.10 and 1.1", readJson("[1.10]"), readJson("[1.1]"), false],
  ])("%s: %s", (_name, a, b, same) => {
    expect(sameValue(a, b)).toBe(same);
    expect(sameValue(b, a)).toBe(same);
  });
});

describe("typedText", () => {
  it.each([
    ["", null],
    ["   ", null],
    ["\t\u00a0\n", null],
    [undefined, null],
    [" Studio ", " Studio "],
  ])("%j is sent as %j", (text, sent) => {
    expect(typedText(text)).toBe(sent);
  });
});

describe("updateRequest, the one update shape of every kind", () => {
  const start = { name: "Desk", url: "https://a.example", role: "admin", limit: 5 as number | null };

  it("sends only the members that differ, and nothing for an untouched form", () => {
    expect(updateRequest(start, start)).toEqual({});
    expect(isEmptyUpdate(updateRequest(start, start))).toBe(true);
    expect(updateRequest({ ...start, name: "Desk 2", limit: null }, start)).toEqual({ name: "Desk 2", limit: null });
  });

  it("never sends a null for a member the service cannot clear", () => {
    const next = { ...start, role: null as string | null, url: null as string | null };
    expect(updateRequest(next, start as typeof next, { unclearable: ["role"] })).toEqual({ url: null });
  });

  it.each([
    ["the same text", '{"a": 1}', '{"a": 1}', undefined],
    ["blanks around the same text", '  {"a": 1}\n', '{"a": 1}', undefined],
    ["an emptied text, which clears it", "  ", '{"a": 1}', null],
    ["a text where there was none", '{"a": 1}', "", { a: 1 }],
  ])("metadata: %s", (_name, next, was, sent) => {
    const request = updateRequest(start, start, { metadata: { next, start: was } });
    if (sent === undefined) expect(request).toEqual({});
    else expect(request).toEqual({ metadata: sent });
  });

  it("reads changed metadata with every number as written", () => {
    const request = updateRequest(start, start, {
      metadata: { next: '{"big":123456789012345678901234567890,"dec":0.1000000000000000055511151231257827,"note":"changed"}', start: "" },
    });
    expect(JSON.stringify(request.metadata)).toBe('{"big":123456789012345678901234567890,"dec":0.1000000000000000055511151231257827,"note":"changed"}');
  });
});
