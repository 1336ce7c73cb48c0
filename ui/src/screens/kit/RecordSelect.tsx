// A form's select over records of the service: every record (not a first page), narrowed as the
// user types, and entries with the same name told apart by a detail of their own.
import type { QueryObserverResult } from "@tanstack/react-query";
import { useAtomValue, type Atom } from "jotai";
import { CheckIcon, ChevronDownIcon, Loader2Icon } from "lucide-react";
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { cn } from "@/kit/cn";
import { FormControl } from "@/kit/form";
import { Input } from "@/kit/input";

export interface RecordOption {
  readonly value: string;
  readonly label: string;
  /** What tells this record apart from another of the same label (a masked key, a short id). */
  readonly detail?: string;
}

/** The options with their detail kept only where two or more share a label. */
export function distinguishOptions(options: readonly RecordOption[]): RecordOption[] {
  const counts = new Map<string, number>();
  for (const option of options) counts.set(option.label, (counts.get(option.label) ?? 0) + 1);
  return options.map((option) =>
    (counts.get(option.label) ?? 0) > 1 ? option : { value: option.value, label: option.label },
  );
}

/** Plain select entries of every record, a shared label told apart by its detail. */
export function labelledOptions(options: readonly RecordOption[]): { value: string; label: string }[] {
  return distinguishOptions(options).map((option) => ({
    value: option.value,
    label: option.detail ? `${option.label} (${option.detail})` : option.label,
  }));
}

/** The options of every record a query holds; `toOption` must keep its identity between renders. */
export function useRecordChoices<R>(
  queryAtom: Atom<QueryObserverResult<R[], unknown>>,
  toOption: (record: R) => RecordOption,
): { options: RecordOption[]; loading: boolean } {
  const query = useAtomValue(queryAtom);
  const options = useMemo(() => (query.data ?? []).map(toOption), [query.data, toOption]);
  return { options, loading: query.isPending };
}

/** The options whose label or detail holds the typed text, case ignored. */
export function narrowOptions(options: readonly RecordOption[], query: string): readonly RecordOption[] {
  const text = query.trim().toLowerCase();
  if (text === "") return options;
  return options.filter(
    (option) => option.label.toLowerCase().includes(text) || !!option.detail?.toLowerCase().includes(text),
  );
}

export interface RecordSelectProps {
  value: string;
  onChange: (value: string) => void;
  options: readonly RecordOption[];
  placeholder: string;
  /** The records are still being fetched. */
  loading?: boolean;
  disabled?: boolean;
  triggerClassName?: string;
  searchPlaceholder?: string;
}

export function RecordSelect({
  value,
  onChange,
  options,
  placeholder,
  loading = false,
  disabled = false,
  triggerClassName,
  searchPlaceholder = "Type to search...",
}: RecordSelectProps) {
  const listId = useId();
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [active, setActive] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const shownOptions = useMemo(() => distinguishOptions(options), [options]);
  const shown = useMemo(() => narrowOptions(shownOptions, query), [shownOptions, query]);
  const selected = shownOptions.find((option) => option.value === value);

  useEffect(() => {
    if (!open) return;
    const away = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", away);
    return () => document.removeEventListener("pointerdown", away);
  }, [open]);

  const show = () => {
    if (disabled) return;
    setQuery("");
    setActive(Math.max(0, shownOptions.findIndex((option) => option.value === value)));
    setOpen(true);
  };
  const close = () => {
    setOpen(false);
    trigger.current?.focus();
  };
  const choose = (option: RecordOption) => {
    onChange(option.value);
    close();
  };
  const keys = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      setActive((index) => Math.min(Math.max(index + step, 0), Math.max(shown.length - 1, 0)));
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (shown[active]) choose(shown[active]);
    } else if (event.key === "Escape") {
      event.preventDefault();
      close();
    } else if (event.key === "Tab") {
      setOpen(false);
    }
  };

  return (
    <div ref={root} className="grid gap-1" data-closes-on-escape={open ? "" : undefined}>
      <FormControl>
        <button
          ref={trigger}
          type="button"
          role="combobox"
          aria-expanded={open}
          aria-controls={open ? listId : undefined}
          aria-haspopup="listbox"
          disabled={disabled}
          data-placeholder={selected ? undefined : ""}
          onClick={() => (open ? setOpen(false) : show())}
          onKeyDown={(event) => {
            if (!open && (event.key === "ArrowDown" || event.key === "Enter" || event.key === " ")) {
              event.preventDefault();
              show();
            }
          }}
          className={cn(
            "border-input data-[placeholder]:text-muted-foreground focus-visible:border-ring focus-visible:ring-ring/50 aria-invalid:ring-destructive/20 aria-invalid:border-destructive flex h-9 w-full items-center justify-between gap-2 rounded-md border bg-transparent px-3 py-2 text-left text-sm whitespace-nowrap shadow-xs transition-[color,box-shadow] outline-none focus-visible:ring-[3px] disabled:cursor-not-allowed disabled:opacity-50",
            triggerClassName,
          )}
        >
          <span className="truncate">
            {selected ? selected.label : placeholder}
            {selected?.detail && <span className="text-muted-foreground ml-2 font-mono text-xs">{selected.detail}</span>}
          </span>
          <ChevronDownIcon className="size-4 shrink-0 opacity-50" />
        </button>
      </FormControl>
      {open && (
        <div className="bg-popover text-popover-foreground rounded-md border shadow-md" data-slot="record-select-panel">
          <div className="border-b p-1">
            <Input
              autoFocus
              className="h-8 border-0 shadow-none focus-visible:ring-0"
              placeholder={searchPlaceholder}
              aria-label={searchPlaceholder}
              aria-controls={listId}
              aria-activedescendant={shown[active] ? `${listId}-${active}` : undefined}
              value={query}
              onChange={(event) => {
                setQuery(event.target.value);
                setActive(0);
              }}
              onKeyDown={keys}
            />
          </div>
          <div role="listbox" id={listId} className="max-h-60 overflow-y-auto p-1">
            {shown.map((option, index) => (
              <div
                key={option.value}
                id={`${listId}-${index}`}
                role="option"
                aria-selected={option.value === value}
                data-active={index === active ? "" : undefined}
                className="data-[active]:bg-accent data-[active]:text-accent-foreground relative flex cursor-default items-center gap-2 rounded-sm py-1.5 pr-8 pl-2 text-sm select-none"
                onPointerMove={() => setActive(index)}
                onClick={() => choose(option)}
              >
                <span className="truncate">{option.label}</span>
                {option.detail && <span className="text-muted-foreground font-mono text-xs">{option.detail}</span>}
                {option.value === value && <CheckIcon className="absolute right-2 size-4" />}
              </div>
            ))}
            {shown.length === 0 && (
              <div className="text-muted-foreground flex items-center gap-2 px-2 py-1.5 text-sm">
                {loading && <Loader2Icon className="size-4 animate-spin" />}
                {loading ? "Loading..." : "No matches"}
              </div>
            )}
          </div>
        </div>
      )}
    </div>
  );
}
