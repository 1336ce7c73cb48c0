import { describe, expect, it } from "vitest";
import {
  canRetry,
  deliveryStatusLabel,
  deliveryStatusVariant,
  endpointCellText,
  payloadView,
  responseBodyView,
  responseCodeBadge,
} from "./display";

describe("delivery status", () => {
  it.each([
    ["delivered", "Delivered", "default", false],
    ["delivering", "Delivering", "secondary", false],
    ["failing", "Failing", "destructive", true],
    ["failed", "Failed", "destructive", true],
    ["Failed", "Failed", "secondary", false],
    ["queued", "queued", "secondary", false],
    ["constructor", "constructor", "secondary", false],
  ])("%s reads %s in %s, retry offered: %s", (status, label, variant, retry) => {
    expect(deliveryStatusLabel(status)).toBe(label);
    expect(deliveryStatusVariant(status)).toBe(variant);
    expect(canRetry(status)).toBe(retry);
  });
});

describe("event cells", () => {
  it.each([
    ["", "—"],
    ["e".repeat(40), "e".repeat(40)],
    ["e".repeat(41), `${"e".repeat(40)}...`],
  ])("endpoint %j shows %j", (endpoint, text) => expect(endpointCellText(endpoint)).toBe(text));

  it.each([
    [null, null],
    [0, null],
    [200, "default"],
    [204, "default"],
    [299, "default"],
    [301, "destructive"],
    [404, "destructive"],
    [500, "destructive"],
  ])("response code %s shows %s", (code, variant) => {
    expect(responseCodeBadge(code)?.variant ?? null).toBe(variant);
    if (variant) expect(responseCodeBadge(code)?.text).toBe(String(code));
  });
});

describe("payload and response body", () => {
  const hostile = "<img src=x onerror=alert(1)>";

  it.each([
    [null, { kind: "empty" }],
    [undefined, { kind: "empty" }],
    [false, { kind: "empty" }],
    [0, { kind: "empty" }],
    ["", { kind: "empty" }],
    [{ data: { id: "l1" } }, { kind: "tree", value: { data: { id: "l1" } } }],
    [[1, 2], { kind: "tree", value: [1, 2] }],
    ['{"data":{"id":"l1"}}', { kind: "tree", value: { data: { id: "l1" } } }],
    ["42", { kind: "tree", value: 42 }],
    [hostile, { kind: "text", text: hostile }],
    ["plain words", { kind: "text", text: "plain words" }],
    [7, { kind: "text", text: "7" }],
    [true, { kind: "text", text: "true" }],
  ])("payload %j is shown as %j", (payload, view) => {
    expect(payloadView(payload)).toEqual(view);
  });

  it("a payload text holding an object shows the same tree as the object", () => {
    const object = { meta: { event: "license.created" }, data: [{ id: "x" }] };
    expect(payloadView(JSON.stringify(object))).toEqual(payloadView(object));
  });

  it.each([
    [null, null],
    ["", null],
    ['{"ok":true}', { kind: "tree", value: { ok: true } }],
    ["Bad Gateway", { kind: "text", text: "Bad Gateway" }],
    [hostile, { kind: "text", text: hostile }],
  ])("response body %j is shown as %j", (body, view) => {
    expect(responseBodyView(body)).toEqual(view);
  });
});
