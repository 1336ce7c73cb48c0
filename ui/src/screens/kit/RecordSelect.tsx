// A form's select over records of the service: every record (not a first page), narrowed as the
// user types, and entries with the same name told apart by a detail of their own.
import { useAllRecords } from "@/data/lists";
import type { Kind } from "@/data/paging";
import type { CallFailure } from "@/data/rpcError";
import { AlertCircleIcon, CheckIcon, ChevronDownIcon, Loader2Icon } from "lucide-react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { cn } from "@/kit/cn";
import { FormControl } from "@/kit/form";
import { Input } from "@/kit/input";
import { shownText } from "./visibleText";

export interface RecordOption {
  readonly value: string;
  readonly label: string;
  /** What tells this record apart from another of the same label (a masked key, a short id). */
  readonly detail?: string;
}

/**
 * The options with their detail kept only where two or more look alike: labels that differ only
 * in what a list does not show (blanks at the ends, runs of blanks, invisible characters, a
 * no-break space) are told apart by the detail, or by the start of the id where none is given.
 */
export function distinguishOptions(options: readonly RecordOption[]): RecordOption[] {
  const shown = options.map((option) => shownText(option.label));
  const counts = new Map<string, number>();
  for (const text of shown) counts.set(text, (counts.get(text) ?? 0) + 1);
  return options.map((option, index) => {
    if ((counts.get(shown[index]) ?? 0) < 2) return { value: option.value, label: option.label };
    return option.detail ? option : { ...option, detail: option.value.slice(0, 8) };
  });
}

/** Plain select entries of every record, a shared label told apart by its detail. */
export function labelledOptions(options: readonly RecordOption[]): { value: string; label: string }[] {
  return distinguishOptions(options).map((option) => ({
    value: option.value,
    label: option.detail ? `${option.label} (${option.detail})` : option.label,
  }));
}

/**
 * The options of every record of a kind; `toOption` must keep its identity between renders. A
 * select shown with a read older than a few minutes has it read again in the background, the
 * records held offered meanwhile.
 */
export function useRecordChoices<R>(
  kind: Kind,
  toOption: (record: R) => RecordOption,
): { options: RecordOption[]; loading: boolean; error: CallFailure | null } {
  const { rows, isPending, error } = useAllRecords<R>(kind, true);
  const options = useMemo(() => rows.map(toOption), [rows, toOption]);
  return { options, loading: isPending && !error, error };
}

/**
 * The options whose label or detail holds the typed text (case ignored), best match first: the
 * label exactly as typed (not trimmed, not normalised), then the label as typed less blanks at
 * its ends, then its look-alikes (the same text as a list shows it), then the labels equal to it with case ignored, then labels that begin with
 * it, then the rest. Each group keeps the given order, so Enter on "Licence 5" picks "Licence 5"
 * and not a newer "Licence 59", nor a newer "Licence 5 " that looks the same.
 */
export function narrowOptions(options: readonly RecordOption[], query: string): readonly RecordOption[] {
  const typed = shownText(query);
  if (typed === "") return options;
  const text = typed.toLowerCase();
  const trimmed = query.trim();
  const exact: RecordOption[] = [];
  const exactTrimmed: RecordOption[] = [];
  const lookAlike: RecordOption[] = [];
  const exactIgnoringCase: RecordOption[] = [];
  const beginning: RecordOption[] = [];
  const rest: RecordOption[] = [];
  for (const option of options) {
    const label = shownText(option.label);
    const lower = label.toLowerCase();
    if (option.label === query) exact.push(option);
    else if (option.label === trimmed) exactTrimmed.push(option);
    else if (label === typed) lookAlike.push(option);
    else if (lower === text) exactIgnoringCase.push(option);
    else if (lower.startsWith(text)) beginning.push(option);
    else if (lower.includes(text) || !!option.detail?.toLowerCase().includes(text)) rest.push(option);
  }
  return [...exact, ...exactTrimmed, ...lookAlike, ...exactIgnoringCase, ...beginning, ...rest];
}

export interface RecordSelectProps {
  value: string;
  onChange: (value: string) => void;
  options: readonly RecordOption[];
  placeholder: string;
  /** The records are still being fetched. */
  loading?: boolean;
  /** Why the records could not be read; shown while there are none to offer. */
  error?: CallFailure | null;
  disabled?: boolean;
  triggerClassName?: string;
  searchPlaceholder?: string;
}

/** The height of one entry of the list ("py-1.5" around a line of small text). */
const OPTION_HEIGHT = 32;
/** Entries drawn beyond each edge of the list's view. */
const OPTION_OVERSCAN = 6;
/** Entries drawn before the list has a size to fill (its "max-h-60" holds 7.5 of them). */
const FIRST_DRAWN = 8 + OPTION_OVERSCAN;

/**
 * The open list. Only the entries in view (and a few around them) are drawn, with spaces for
 * the rest: an account's thousands of records open and narrow at typing speed.
 */
function OptionList({
  listId,
  shown,
  value,
  active,
  loading,
  error,
  onActive,
  onChoose,
}: {
  listId: string;
  shown: readonly RecordOption[];
  value: string;
  active: number;
  loading: boolean;
  error: CallFailure | null;
  onActive: (index: number) => void;
  onChoose: (option: RecordOption) => void;
}) {
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: shown.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => OPTION_HEIGHT,
    overscan: OPTION_OVERSCAN,
    paddingStart: 4,
    paddingEnd: 4,
  });
  // The entry that the keys, the typing or the opening made current is drawn and in view, so
  // that aria-activedescendant names an element that is there. One the pointer rests on is in
  // view already: scrolling to it would move the list under the pointer.
  const byPointer = useRef(false);
  useLayoutEffect(() => {
    if (byPointer.current) byPointer.current = false;
    else if (shown.length > 0) virtualizer.scrollToIndex(Math.min(active, shown.length - 1), { align: "auto" });
  }, [active, shown, virtualizer]);

  const items = virtualizer.getVirtualItems();
  const drawn =
    items.length > 0
      ? items.map((item) => ({ index: item.index, start: item.start }))
      : shown.slice(0, FIRST_DRAWN).map((_, index) => ({ index, start: 4 + index * OPTION_HEIGHT }));
  const total = items.length > 0 ? virtualizer.getTotalSize() : 8 + shown.length * OPTION_HEIGHT;
  const above = drawn.length > 0 ? drawn[0].start : 0;
  const below = drawn.length > 0 ? total - (drawn[drawn.length - 1].start + OPTION_HEIGHT) : 0;

  return (
    <div ref={scroller} role="listbox" id={listId} className="max-h-60 overflow-y-auto px-1">
      {shown.length > 0 && <div aria-hidden="true" style={{ height: above }} />}
      {drawn.map(({ index }) => {
        const option = shown[index];
        return (
          <div
            key={option.value}
            id={`${listId}-${index}`}
            role="option"
            aria-selected={option.value === value}
            aria-setsize={shown.length}
            aria-posinset={index + 1}
            data-active={index === active ? "" : undefined}
            style={{ height: OPTION_HEIGHT }}
            className="data-[active]:bg-accent data-[active]:text-accent-foreground relative flex cursor-default items-center gap-2 rounded-sm pr-8 pl-2 text-sm select-none"
            onPointerMove={() => {
              if (index === active) return;
              byPointer.current = true;
              onActive(index);
            }}
            onClick={() => onChoose(option)}
          >
            <span className="truncate">{option.label}</span>
            {option.detail && <span className="text-muted-foreground shrink-0 font-mono text-xs">{option.detail}</span>}
            {option.value === value && <CheckIcon className="absolute right-2 size-4" />}
          </div>
        );
      })}
      {shown.length > 0 && <div aria-hidden="true" style={{ height: Math.max(0, below) }} />}
      {shown.length === 0 &&
        (error && !loading ? (
          // An empty list is not "no matches" when the records could not be read.
          <div role="alert" className="flex items-start gap-2 px-2 py-2.5 text-sm" title={error.message}>
            <AlertCircleIcon className="text-destructive mt-0.5 size-4 shrink-0" />
            <p className="line-clamp-3 min-w-0 break-words">
              <span className="font-medium">Could not be loaded: </span>
              <span className="text-muted-foreground">{error.message}</span>
            </p>
          </div>
        ) : (
          <div className="text-muted-foreground flex items-center gap-2 px-2 py-2.5 text-sm">
            {loading && <Loader2Icon className="size-4 animate-spin" />}
            {loading ? "Loading..." : "No matches"}
          </div>
        ))}
    </div>
  );
}

export function RecordSelect({
  value,
  onChange,
  options,
  placeholder,
  loading = false,
  error = null,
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
  const panel = useRef<HTMLDivElement>(null);
  const shownOptions = useMemo(() => distinguishOptions(options), [options]);
  const shown = useMemo(() => narrowOptions(shownOptions, query), [shownOptions, query]);
  const selected = useMemo(() => shownOptions.find((option) => option.value === value), [shownOptions, value]);

  useEffect(() => {
    if (!open) return;
    const away = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", away);
    return () => document.removeEventListener("pointerdown", away);
  }, [open]);

  // The list opens in the form's own flow: the form's scrolling body brings it into view, so
  // that in a short window it lies above the dialog's buttons instead of running under them.
  useLayoutEffect(() => {
    if (open) panel.current?.scrollIntoView?.({ block: "nearest" });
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
        <div
          ref={panel}
          className="bg-popover text-popover-foreground scroll-my-2 rounded-md border shadow-md"
          data-slot="record-select-panel"
        >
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
          <OptionList
            listId={listId}
            shown={shown}
            value={value}
            active={active}
            loading={loading}
            error={error}
            onActive={setActive}
            onChoose={choose}
          />
        </div>
      )}
    </div>
  );
}
