// A collapsible view of a JSON value. Every key and value is rendered as text; a number kept
// as the service wrote it (an ExactNumber) shows its own digits.
import { ChevronDownIcon, ChevronRightIcon, CopyIcon } from "lucide-react";
import { useState } from "react";
import { isExactNumber } from "@/lib/exactJson";
import { copyText } from "./clipboard";
import { consoleFailure } from "./errors";

type Json = unknown;

function isBranch(value: Json): value is Record<string, Json> | Json[] {
  return value !== null && typeof value === "object" && !isExactNumber(value);
}

function scalarText(value: Json): string {
  if (typeof value === "string") return JSON.stringify(value);
  if (value === undefined) return "undefined";
  return String(value);
}

function scalarClass(value: Json): string {
  if (typeof value === "string") return "text-green-700";
  if (typeof value === "number" || isExactNumber(value)) return "text-blue-700";
  if (typeof value === "boolean") return "text-purple-700";
  return "text-muted-foreground";
}

function CopyNode({ value }: { value: Json }) {
  return (
    <button
      type="button"
      className="text-muted-foreground hover:text-foreground invisible ml-1 align-middle group-hover/node:visible"
      aria-label="Copy value"
      onClick={(e) => {
        e.stopPropagation();
        copyText(typeof value === "string" ? value : JSON.stringify(value, null, 2)).catch((failure: unknown) =>
          consoleFailure("Failed to copy value:", failure),
        );
      }}
    >
      <CopyIcon className="size-3" />
    </button>
  );
}

/** Children drawn when a node opens, and added by each "Show more". */
export const CHILDREN_STEP = 50;

function Node({ name, value, depth }: { name?: string; value: Json; depth: number }) {
  // Only the first level starts open.
  const [open, setOpen] = useState(depth === 0);
  // A node of thousands of children draws the first ones and adds more when asked.
  const [limit, setLimit] = useState(CHILDREN_STEP);
  const label = name !== undefined ? <span className="text-foreground">{name}: </span> : null;
  if (!isBranch(value)) {
    return (
      <div className="group/node pl-4" role="treeitem" aria-selected={false}>
        {label}
        <span className={scalarClass(value)}>{scalarText(value)}</span>
        <CopyNode value={value} />
      </div>
    );
  }
  const [opening, closing] = Array.isArray(value) ? ["[", "]"] : ["{", "}"];
  return (
    <div role="treeitem" aria-expanded={open} aria-selected={false}>
      <div className="group/node flex items-center">
        <button
          type="button"
          className="text-muted-foreground inline-flex size-4 items-center justify-center"
          aria-label={open ? "Collapse" : "Expand"}
          onClick={() => setOpen(!open)}
        >
          {open ? <ChevronDownIcon className="size-3" /> : <ChevronRightIcon className="size-3" />}
        </button>
        {label}
        <span>{open ? opening : `${opening}…${closing}`}</span>
        <CopyNode value={value} />
      </div>
      {open && (
        <Children
          value={value}
          limit={limit}
          onMore={() => setLimit(limit + CHILDREN_STEP)}
          depth={depth}
          closing={closing}
        />
      )}
    </div>
  );
}

function Children({
  value,
  limit,
  onMore,
  depth,
  closing,
}: {
  value: Record<string, Json> | Json[];
  limit: number;
  onMore: () => void;
  depth: number;
  closing: string;
}) {
  const total = Array.isArray(value) ? value.length : Object.keys(value).length;
  const entries: [string, Json][] = Array.isArray(value)
    ? value.slice(0, limit).map((v, i) => [String(i), v])
    : Object.keys(value)
        .slice(0, limit)
        .map((key) => [key, value[key]]);
  return (
    <div role="group" className="ml-2 border-l pl-2">
      {entries.map(([key, child]) => (
        <Node key={key} name={key} value={child} depth={depth + 1} />
      ))}
      {total > limit && (
        <button type="button" className="pl-4 text-blue-600 hover:underline" onClick={onMore}>
          Show more ({entries.length} of {total} shown)
        </button>
      )}
      <div className="pl-4">{closing}</div>
    </div>
  );
}

/** The tree of a JSON value, first level open, on a transparent background at 13px. */
export function JsonTree({ value }: { value: Json }) {
  return (
    <div role="tree" className="bg-transparent font-mono select-text" style={{ fontSize: 13 }}>
      <Node value={value} depth={0} />
    </div>
  );
}
