import { Apple, Globe, Laptop, Monitor, Package, Smartphone, type LucideIcon } from "lucide-react";
import type { MachineResponse } from "@/bindings";
import type { BadgeVariant } from "@/screens/kit/display";

/** The first 8 characters of an id: short enough to read, long enough to tell records apart. */
export function shortId(id: string): string {
  return id.slice(0, 8);
}

export function machineDisplayName(machine: Pick<MachineResponse, "id" | "name" | "hostname">): string {
  if (machine.name) return machine.name;
  if (machine.hostname) return machine.hostname;
  return `Machine ${shortId(machine.id)}`;
}

interface HeartbeatStyle {
  label: string;
  variant: BadgeVariant;
  className?: string;
}

const ALIVE_CLASSES = "bg-green-100 text-green-800 hover:bg-green-200";

const HEARTBEAT_STYLES = new Map<string, HeartbeatStyle>([
  ["ALIVE", { label: "Alive", variant: "default", className: ALIVE_CLASSES }],
  ["RESURRECTED", { label: "Resurrected", variant: "default", className: ALIVE_CLASSES }],
  ["DEAD", { label: "Dead", variant: "destructive", className: "text-white" }],
  ["NOT_STARTED", { label: "Not Started", variant: "secondary" }],
]);

/** Label, badge variant and colouring of a heartbeat status, in any letter case. */
export function heartbeatStyle(status: string | null | undefined): HeartbeatStyle {
  if (!status) return { label: "Unknown", variant: "outline" };
  return HEARTBEAT_STYLES.get(status.toUpperCase()) ?? { label: status, variant: "outline" };
}

/** The table reads a machine that reports no status as one whose heartbeat has not started. */
export function tableHeartbeatStatus(status: string | null | undefined): string {
  return status ? status : "NOT_STARTED";
}

/**
 * The status as the reset dialog spells it: first letter upper case, the
 * rest lower case ("NOT_STARTED" reads "Not_started").
 */
export function heartbeatStatusSentence(status: string | null | undefined): string {
  if (!status) return "";
  return status.charAt(0).toUpperCase() + status.slice(1).toLowerCase();
}

/** "300 seconds"; nothing when no interval is set. */
export function heartbeatIntervalText(duration: number | null | undefined): string | null {
  return duration ? `${duration} seconds` : null;
}

// A Map, not an object: the platform comes from end users' machines, and "constructor" or
// "toString" must name no icon rather than an object's own function.
const PLATFORM_ICONS = new Map<string, LucideIcon>([
  ["macos", Apple],
  ["darwin", Apple],
  ["windows", Monitor],
  ["win32", Monitor],
  ["linux", Laptop],
  ["ios", Smartphone],
  ["android", Smartphone],
  ["web", Globe],
]);

/** The icon of a platform family; "Darwin/x86_64" is the darwin family. */
export function platformIcon(platform: string | null | undefined): LucideIcon {
  const family = (platform ?? "").toLowerCase().split("/")[0];
  return PLATFORM_ICONS.get(family) ?? Package;
}

/** Cores as shown; a machine reporting none (or 0) shows a dash. */
export function coresText(cores: number | null | undefined): string {
  return cores ? String(cores) : "—";
}

/** The name a new machine is announced by: never its hostname. */
export function createdMachineName(machine: Pick<MachineResponse, "id" | "name">): string {
  return machine.name ? machine.name : shortId(machine.id);
}

/** What the user types to confirm a deactivation: the trimmed name, else the id's first 8 characters. */
export function deactivationToken(machine: Pick<MachineResponse, "id" | "name">): string {
  const name = (machine.name ?? "").trim();
  return name ? name : shortId(machine.id);
}

/** Only a machine whose licence asks for heartbeats has one to reset. */
export function canResetHeartbeat(machine: Pick<MachineResponse, "require_heartbeat">): boolean {
  return machine.require_heartbeat === true;
}
