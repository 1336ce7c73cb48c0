import { AppleIcon, GlobeIcon, LaptopIcon, MonitorIcon, PackageIcon, SmartphoneIcon } from "lucide-react";
import { describe, expect, it } from "vitest";
import { capitalizeFirst, distributionStrategyVariant, platformText, productPlatformIcon, visiblePlatforms } from "./display";

describe("product display rules", () => {
  it.each([
    ["licensed", "Licensed"],
    ["OPEN", "OPEN"],
    ["", "—"],
    [null, "—"],
    [undefined, "—"],
  ])("capitalizeFirst(%j) is %j", (text, shown) => {
    expect(capitalizeFirst(text)).toBe(shown);
  });

  it.each([
    ["licensed", "default"],
    ["Open", "secondary"],
    ["CLOSED", "destructive"],
    ["other", "outline"],
    [null, "outline"],
  ])("distribution %j shows as a %s badge", (strategy, variant) => {
    expect(distributionStrategyVariant(strategy)).toBe(variant);
  });

  it("shows at most three platforms and counts the others", () => {
    const platforms = ["macos", "windows", "linux", "ios", "web"];
    expect(visiblePlatforms(platforms)).toEqual({ visible: ["macos", "windows", "linux"], extra: 2 });
    expect(visiblePlatforms(["ios"])).toEqual({ visible: ["ios"], extra: 0 });
    expect(visiblePlatforms(null)).toEqual({ visible: [], extra: 0 });
    expect(visiblePlatforms([])).toEqual({ visible: [], extra: 0 });
    expect(["macos", "ios", "darwin"].map(platformText)).toEqual(["Macos", "Ios", "Darwin"]);
  });

  it.each([
    ["macos", AppleIcon],
    ["Windows", MonitorIcon],
    ["linux", LaptopIcon],
    ["ios", SmartphoneIcon],
    ["android", SmartphoneIcon],
    ["WEB", GlobeIcon],
    ["darwin", PackageIcon],
    ["constructor", PackageIcon],
    ["toString", PackageIcon],
    ["hasOwnProperty", PackageIcon],
  ])("platform %s has its icon", (platform, icon) => {
    expect(productPlatformIcon(platform)).toBe(icon);
  });
});
