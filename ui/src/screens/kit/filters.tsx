// Filter controls of the list screens: a select whose "all" entry means no
// filter, and the badge that counts the active filters with a clear button.
import { XIcon } from "lucide-react";
import { Badge } from "@/kit/badge";
import { Button } from "@/kit/button";
import { cn } from "@/kit/cn";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/kit/select";
import { OptionItems } from "./OptionSelect";

export const ALL = "all";

export interface FilterOption {
  value: string;
  label: string;
}

/** The select's value for a filter member: "all" for none. */
export function toSelectValue(value: string | null | undefined): string {
  return value === null || value === undefined || value === "" ? ALL : value;
}

/** The filter member for a select value: null for "all". */
export function fromSelectValue(value: string): string | null {
  return value === ALL ? null : value;
}

export interface FilterSelectProps {
  value: string | null | undefined;
  onChange: (value: string | null) => void;
  options: FilterOption[];
  /** The text of the "all" entry ("All Products"). */
  allLabel: string;
  placeholder: string;
  className?: string;
  "aria-label"?: string;
}

export function FilterSelect({
  value,
  onChange,
  options,
  allLabel,
  placeholder,
  className,
  "aria-label": ariaLabel,
}: FilterSelectProps) {
  return (
    <Select value={toSelectValue(value)} onValueChange={(v) => onChange(fromSelectValue(v))}>
      <SelectTrigger size="sm" className={cn("w-[180px]", className)} aria-label={ariaLabel ?? placeholder}>
        <SelectValue placeholder={placeholder} />
      </SelectTrigger>
      <SelectContent>
        <SelectItem value={ALL}>{allLabel}</SelectItem>
        <OptionItems options={options} />
      </SelectContent>
    </Select>
  );
}

/** "1 filter", "2 filters". */
export function activeFilterText(count: number): string {
  return `${count} filter${count === 1 ? "" : "s"}`;
}

/** How many of the given filter values are set. */
export function countActiveFilters(values: readonly unknown[]): number {
  return values.filter((v) => v !== null && v !== undefined && v !== "").length;
}

/** The count of active filters and a button that clears them; nothing while none is active. */
export function ActiveFilterBadge({ count, onClear }: { count: number; onClear: () => void }) {
  if (count === 0) return null;
  return (
    <div className="flex items-center gap-1">
      <Badge variant="secondary">{activeFilterText(count)}</Badge>
      <Button variant="ghost" size="sm" className="size-8 p-0" onClick={onClear} aria-label="Clear filters">
        <XIcon className="size-4" />
      </Button>
    </div>
  );
}
