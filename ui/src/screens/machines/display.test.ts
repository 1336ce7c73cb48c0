import { Apple, Globe, Laptop, Monitor, Package, Smartphone } from "lucide-react";
import { describe, expect, it } from "vitest";
import {
  canResetHeartbeat,
  coresText,
  createdMachineName,
  deactivationToken,
  heartbeatIntervalText,
  heartbeatStatusSentence,
  heartbeatStyle,
  machineDisplayName,
  platformIcon,
  tableHeartbeatStatus,
} from "./display";
import type { LicenseResponse } from "@/bindings";
import { distinguishOptions } from "@/screens/kit";
import { licenseChoice } from "./licenses";

const ID = "0f3c9a21-7b4e-4d55-9a1e-2c4b6d8e0f11";

describe("machine names", () => {
  it.each([
    [{ name: "build-01", hostname: "ci.local" }, "build-01"],
    [{ name: "", hostname: "ci.local" }, "ci.local"],
    [{ name: null, hostname: null }, "Machine 0f3c9a21"],
    [{ name: "", hostname: "" }, "Machine 0f3c9a21"],
  ])("%o is shown as %s", (names, shown) => {
    expect(machineDisplayName({ id: ID, ...names })).toBe(shown);
  });

  it("announces a new machine by its name or its id, never its hostname", () => {
    expect(createdMachineName({ id: ID, name: "build-01" })).toBe("build-01");
    expect(createdMachineName({ id: ID, name: null })).toBe("0f3c9a21");
  });

  it.each([
    [{ name: "  build-01  " }, "build-01"],
    [{ name: "   " }, "0f3c9a21"],
    [{ name: null }, "0f3c9a21"],
  ])("a machine named %o is confirmed by typing %s", (names, token) => {
    expect(deactivationToken({ id: ID, ...names })).toBe(token);
  });
});

describe("heartbeat status", () => {
  it.each([
    ["ALIVE", "Alive", "default", true],
    ["alive", "Alive", "default", true],
    ["Resurrected", "Resurrected", "default", true],
    ["DEAD", "Dead", "destructive", false],
    ["NOT_STARTED", "Not Started", "secondary", false],
    ["PENDING", "PENDING", "outline", false],
    ["constructor", "constructor", "outline", false],
    ["", "Unknown", "outline", false],
    [null, "Unknown", "outline", false],
  ])("%s reads %s on a %s badge", (status, label, variant, green) => {
    const style = heartbeatStyle(status);
    expect(style).toMatchObject({ label, variant });
    expect(style.className?.includes("bg-green-100") ?? false).toBe(green);
  });

  it("takes a missing status as not started in the table", () => {
    expect(heartbeatStyle(tableHeartbeatStatus("")).label).toBe("Not Started");
    expect(heartbeatStyle(tableHeartbeatStatus("DEAD")).label).toBe("Dead");
  });

  it("spells the status as a sentence in the reset dialog", () => {
    expect(heartbeatStatusSentence("ALIVE")).toBe("Alive");
    expect(heartbeatStatusSentence("NOT_STARTED")).toBe("Not_started");
  });

  it("names the interval only when one is set", () => {
    expect(heartbeatIntervalText(600)).toBe("600 seconds");
    expect(heartbeatIntervalText(0)).toBeNull();
    expect(heartbeatIntervalText(null)).toBeNull();
  });

  it("offers a reset only to a machine that must send heartbeats", () => {
    expect(canResetHeartbeat({ require_heartbeat: true })).toBe(true);
    expect(canResetHeartbeat({ require_heartbeat: false })).toBe(false);
  });
});

describe("platforms and cores", () => {
  it.each([
    ["macOS", Apple],
    ["Darwin/x86_64", Apple],
    ["Windows", Monitor],
    ["win32/x64", Monitor],
    ["linux/arm64", Laptop],
    ["iOS", Smartphone],
    ["android", Smartphone],
    ["web", Globe],
    ["Solaris", Package],
    ["constructor", Package],
    ["toString/x64", Package],
    ["__proto__", Package],
    [null, Package],
  ])("%s gets its family's icon", (platform, icon) => {
    expect(platformIcon(platform)).toBe(icon);
  });

  it.each([
    [8, "8"],
    [0, "—"],
    [null, "—"],
  ])("cores %s show as %s", (cores, shown) => {
    expect(coresText(cores)).toBe(shown);
  });
});

describe("licence choices", () => {
  it("names a licence by its name, else by the first 8 characters of its id; two of one name by their keys", () => {
    const licence = (id: string, name: string | null, key: string | null) => ({ id, name, key }) as LicenseResponse;
    expect(
      distinguishOptions(
        [
          licence("lic-aaaa-1111-2222", "Acme Pro", "ABCDEF-123456-XYZ789-000001"),
          licence("lic-bbbb-1111-2222", "Acme Pro", null),
          licence("9b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0", null, "KEY"),
        ].map(licenseChoice),
      ),
    ).toEqual([
      { value: "lic-aaaa-1111-2222", label: "Acme Pro", detail: "ABCDEF-123...000001" },
      { value: "lic-bbbb-1111-2222", label: "Acme Pro", detail: "lic-bbbb" },
      { value: "9b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0", label: "License 9b1c2d3e" },
    ]);
  });
});
