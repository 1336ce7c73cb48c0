// How the product table and details dialog show a product's members.
import {
  AppleIcon,
  GlobeIcon,
  LaptopIcon,
  MonitorIcon,
  PackageIcon,
  SmartphoneIcon,
  type LucideIcon,
} from "lucide-react";

import type { BadgeVariant } from "@/screens/kit/display";

export type { BadgeVariant };

/** "licensed" -> "Licensed"; a missing or empty text -> "—". */
export function capitalizeFirst(text: string | null | undefined): string {
  if (!text) return "—";
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function distributionStrategyVariant(strategy: string | null | undefined): BadgeVariant {
  switch (strategy?.toLowerCase()) {
    case "licensed":
      return "default";
    case "open":
      return "secondary";
    case "closed":
      return "destructive";
    default:
      return "outline";
  }
}

/** How a platform text shows in the table and the details: first letter upper-cased ("ios" -> "Ios"). */
export function platformText(platform: string): string {
  return platform.charAt(0).toUpperCase() + platform.slice(1);
}

export const MAX_VISIBLE_PLATFORMS = 3;

/** The platforms the table shows and how many more there are. */
export function visiblePlatforms(platforms: readonly string[] | null | undefined): {
  visible: string[];
  extra: number;
} {
  if (!platforms || platforms.length === 0) return { visible: [], extra: 0 };
  return {
    visible: platforms.slice(0, MAX_VISIBLE_PLATFORMS),
    extra: Math.max(0, platforms.length - MAX_VISIBLE_PLATFORMS),
  };
}

// A Map, not an object: a platform text such as "constructor" names no icon.
const platformIcons = new Map<string, LucideIcon>([
  ["macos", AppleIcon],
  ["windows", MonitorIcon],
  ["linux", LaptopIcon],
  ["ios", SmartphoneIcon],
  ["android", SmartphoneIcon],
  ["web", GlobeIcon],
]);

export function productPlatformIcon(platform: string): LucideIcon {
  return platformIcons.get(platform.toLowerCase()) ?? PackageIcon;
}
