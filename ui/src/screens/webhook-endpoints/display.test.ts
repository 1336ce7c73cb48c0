import { describe, expect, it } from "vitest";
import { isWebAddress, matchesConfirmation } from "@/screens/kit";
import {
  endpointConfirmationHost,
  localDate,
  localDateTime,
  signatureAlgorithmLabel,
  subscriptionBadges,
  subscriptionCountText,
  truncate,
  URL_CELL_LENGTH,
  webhookEventTypeOptions,
} from "./display";

describe("subscription badges", () => {
  it.each([
    [[], [], 0],
    [["*"], ["All Events"], 0],
    [["license.created", "*"], ["license.created", "All Events"], 0],
    [["a.b", "*", "c.d", "e.f", "g.h"], ["a.b", "All Events"], 3],
  ])("%j shows %j and %i more", (subscriptions, shown, more) => {
    expect(subscriptionBadges(subscriptions)).toEqual({ shown, more });
  });
});

describe("endpoint confirmation host", () => {
  it.each([
    ["https://Hooks.Example.COM:8443/path/in?x=1#y", "hooks.example.com"],
    ["http://user:secret@example.org/", "example.org"],
    ["https://[::1]:9000/", "[::1]"],
    // Parses as a URL but names no host: the text itself, so the token is never empty.
    ["mailto:ops@example.com", "mailto:ops@example.com"],
    ["not a url at all, exactly 31 ch", "not a url at all, exactly 31 c..."],
    ["short text", "short text"],
  ])("%s must be confirmed by typing %s", (url, host) => {
    expect(endpointConfirmationHost(url)).toBe(host);
  });

  it.each([
    ["  hooks.example.com\t", true],
    ["hooks.example.com", true],
    ["HOOKS.EXAMPLE.COM", false],
    ["hooks.example", false],
    ["", false],
  ])("typing %j confirms: %s", (typed, confirms) => {
    expect(matchesConfirmation(typed, endpointConfirmationHost("https://Hooks.Example.com:8443/x?q"))).toBe(confirms);
  });
});

describe("endpoint texts", () => {
  it("cuts a URL only past 50 characters", () => {
    const fifty = `https://example.com/${"a".repeat(30)}`;
    expect(fifty).toHaveLength(50);
    expect(truncate(fifty, URL_CELL_LENGTH)).toBe(fifty);
    expect(truncate(`${fifty}b`, URL_CELL_LENGTH)).toBe(`${fifty}...`);
  });

  it.each([
    [0, "0 events"],
    [1, "1 event"],
    [3, "3 events"],
  ])("%i subscriptions read %s", (count, text) => expect(subscriptionCountText(count)).toBe(text));

  it.each([
    ["ed25519", "ED25519"],
    ["rsa-pss-sha256", "RSA-PSS-SHA256"],
    ["rsa-sha256", "RSA-SHA256"],
    ["Ed25519", "Ed25519"],
    ["", ""],
  ])("algorithm %s is labelled %s", (value, label) => expect(signatureAlgorithmLabel(value)).toBe(label));

  it("offers the 25 subscriptions with the wildcard first", () => {
    expect(webhookEventTypeOptions).toHaveLength(25);
    expect(webhookEventTypeOptions[0]).toEqual({ value: "*", label: "All Events" });
    expect(new Set(webhookEventTypeOptions.map((o) => o.value)).size).toBe(25);
  });
});

describe("openable addresses", () => {
  it.each([
    ["https://hooks.example.com/in", true],
    ["HTTP://Example.com", true],
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
    ["mailto:ops@example.com", false],
    ["data:text/html,<b>x</b>", false],
    ["not a url", false],
  ])("%s may be opened: %s", (url, opened) => expect(isWebAddress(url)).toBe(opened));
});

describe("endpoint dates", () => {
  it("shows the local day and the medium date with time, and an unreadable text as it is", () => {
    // Tests run in Asia/Tokyo: 15:07 UTC is past midnight there.
    expect(localDate("2025-01-05T15:07:09Z")).toBe(new Date(2025, 0, 6).toLocaleDateString());
    expect(localDateTime("2025-01-05T15:07:09Z")).toBe("Jan 6, 2025, 12:07 AM");
    expect(localDateTime("2025-01-05T15:07:09Z", "medium")).toBe("Jan 6, 2025, 12:07:09 AM");
    expect(localDate("soon")).toBe("soon");
  });
});
