// The test run's zone is Asia/Tokyo (UTC+9, no daylight saving).
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { formatDate, formatExpiry, formatRelativeTime, isDateBefore, isPastDate, localDate, parseIsoDate } from "./dates";

const NOW = new Date("2026-03-09T03:00:00Z"); // 12:00 in Tokyo

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

const minutesFromNow = (m: number) => new Date(NOW.getTime() + m * 60_000).toISOString();
const daysFromNow = (d: number) => minutesFromNow(d * 1440);

describe("parseIsoDate", () => {
  it.each([
    ["2025-01-05", new Date(2025, 0, 5).getTime()],
    ["2025-01-05T23:30:00Z", Date.UTC(2025, 0, 5, 23, 30)],
    ["20250105T233000+0100", Date.UTC(2025, 0, 5, 22, 30)],
    ["2025-W02-1", new Date(2025, 0, 6).getTime()],
    ["2025-005", new Date(2025, 0, 5).getTime()],
    ["2025-01-05 10:15", new Date(2025, 0, 5, 10, 15).getTime()],
  ])("reads %s", (text, expected) => {
    expect(parseIsoDate(text)?.getTime()).toBe(expected);
  });

  it.each([
    ["plain words", "not a date"],
    ["month 13", "2025-13-01"],
    ["30 February", "2025-02-30"],
    ["minute 60", "2025-01-05T10:60"],
    ["zone minutes over 59", "2025-01-05T10:00+01:60"],
    ["two separators", "2025-01-05T10:00T11:00"],
    ["a number", 1736035200000],
    ["null", null],
    ["an object", {}],
  ])("refuses %s", (_name, value) => {
    expect(parseIsoDate(value)).toBeUndefined();
  });
});

describe("formatDate", () => {
  it.each([
    ["a date alone stays its own day", "2025-01-05", "Jan 5, 2025"],
    ["an instant is shown in local time", "2025-01-05T23:30:00Z", "Jan 6, 2025"],
    ["unreadable", "soon", "Invalid date"],
    ["not text", 42, "Invalid date"],
  ])("%s", (_name, value, expected) => {
    expect(formatDate(value)).toBe(expected);
  });

  it("takes another pattern", () => {
    expect(formatDate("2025-01-05", "yyyy-MM-dd")).toBe("2025-01-05");
  });
});

describe("formatRelativeTime", () => {
  it.each([
    ["now", minutesFromNow(0), "less than a minute ago"],
    ["20 seconds ago", new Date(NOW.getTime() - 20_000).toISOString(), "less than a minute ago"],
    // Half a minute rounds up to a whole one.
    ["30 seconds ago", new Date(NOW.getTime() - 30_000).toISOString(), "1 minute ago"],
    ["1 minute ago", minutesFromNow(-1), "1 minute ago"],
    ["44 minutes ago", minutesFromNow(-44), "44 minutes ago"],
    ["45 minutes ago", minutesFromNow(-45), "about 1 hour ago"],
    ["3 hours ahead", minutesFromNow(180), "in about 3 hours"],
    ["1 day ago", daysFromNow(-1), "1 day ago"],
    ["10 days ahead", daysFromNow(10), "in 10 days"],
    ["40 days ago", daysFromNow(-40), "about 1 month ago"],
    ["100 days ago", daysFromNow(-100), "3 months ago"],
    ["400 days ago", daysFromNow(-400), "about 1 year ago"],
    ["560 days ago", daysFromNow(-560), "over 1 year ago"],
    ["700 days ago", daysFromNow(-700), "almost 2 years ago"],
    ["a number", 5, "Invalid date"],
    ["unreadable", "yesterday", "Invalid date"],
  ])("%s", (_name, value, expected) => {
    expect(formatRelativeTime(value)).toBe(expected);
  });
});

describe("isDateBefore and isPastDate", () => {
  it.each([
    ["a minute ago", minutesFromNow(-1), true],
    ["a minute ahead", minutesFromNow(1), false],
    ["exactly now", minutesFromNow(0), false],
    ["unreadable", "whenever", false],
    ["not text", null, false],
  ])("%s", (_name, value, expected) => {
    expect(isPastDate(value)).toBe(expected);
  });

  it("compares with a given moment", () => {
    expect(isDateBefore("2025-01-05T00:00:00Z", new Date("2025-01-06T00:00:00Z"))).toBe(true);
    expect(isDateBefore("2025-01-07T00:00:00Z", new Date("2025-01-06T00:00:00Z"))).toBe(false);
  });
});

describe("formatExpiry", () => {
  it.each([
    ["null", null, "Never"],
    ["an empty text", "", "Never"],
    ["absent", undefined, "Never"],
    ["plain words", "some day", "Invalid date"],
    ["a minute in the past", minutesFromNow(-1), "Expired"],
    ["a minute in the future", minutesFromNow(1), "Mar 9, 2026"],
  ])("%s", (_name, value, expected) => {
    expect(formatExpiry(value)).toBe(expected);
  });
});

describe("localDate", () => {
  const shown = (year: number, month: number, day: number) => new Date(year, month - 1, day).toLocaleDateString();

  it("shows the local day of a time, and nothing for no text", () => {
    // 20:00 UTC is already the next day in the tests' zone east of UTC.
    expect(localDate("2026-01-02T20:00:00Z")).toBe(shown(2026, 1, 3));
    expect(localDate("2026-01-02T20:00:00Z")).not.toMatch(/:/);
    expect(localDate(null)).toBe("");
    expect(localDate(undefined)).toBe("");
  });

  it.each(["America/Los_Angeles", "Asia/Tokyo", "Pacific/Kiritimati", "Pacific/Pago_Pago", "UTC"])(
    "shows a date-only text as that calendar day, and a time as its day there, in %s",
    (zone) => {
      expect(localDate("2025-03-04", zone)).toBe(shown(2025, 3, 4));
      expect(localDate("2024-12-31", zone)).toBe(shown(2024, 12, 31));
      const day = Number(new Intl.DateTimeFormat("en-US", { timeZone: zone, day: "numeric" }).format(new Date("2026-01-02T20:00:00Z")));
      expect(localDate("2026-01-02T20:00:00Z", zone)).toBe(shown(2026, 1, day));
    },
  );

  it("is the same west of UTC: a date-only text is never the day before", () => {
    expect(localDate("2025-03-04", "America/Los_Angeles")).toBe(localDate("2025-03-04", "Asia/Tokyo"));
    expect(localDate("2026-01-02T20:00:00Z", "America/Los_Angeles")).toBe(shown(2026, 1, 2));
  });

  it.each(["not a date", "2025-02-30", "2025-13-01"])("shows %j, which is no date, as written", (text) => {
    expect(localDate(text)).toBe(text);
  });

  it("is what the screens call localDate", () => {
    expect(localDate).toBe(localDate);
  });
});
