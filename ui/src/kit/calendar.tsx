import { format } from "date-fns";
import { ChevronDownIcon, ChevronLeftIcon, ChevronRightIcon } from "lucide-react";
import { useEffect, useRef, type ComponentProps } from "react";
import { DayPicker, getDefaultClassNames, type ChevronProps, type DayButtonProps, type RootProps } from "react-day-picker";
import { buttonVariants } from "./button";
import { cn } from "./cn";

/**
 * A month of days to pick from (react-day-picker), drawn by the page itself rather than by the
 * web view: arrows move between days, Page Up/Down between months (with Shift, years), Enter or
 * Space picks. With `captionLayout="dropdown"` the caption holds month and year lists.
 */
export function Calendar({
  className,
  classNames,
  showOutsideDays = true,
  captionLayout = "label",
  components,
  formatters,
  ...props
}: ComponentProps<typeof DayPicker>) {
  const defaults = getDefaultClassNames();
  return (
    <DayPicker
      showOutsideDays={showOutsideDays}
      captionLayout={captionLayout}
      // Short month names keep the month and year lists between the arrows.
      formatters={{ formatMonthDropdown: (month) => format(month, "MMM"), ...formatters }}
      className={cn("group/calendar bg-background p-3 [--cell-size:--spacing(8)] in-data-[slot=popover-content]:bg-transparent", className)}
      classNames={{
        root: cn("w-fit", defaults.root),
        months: cn("relative flex flex-col gap-4", defaults.months),
        month: cn("flex w-full flex-col gap-4", defaults.month),
        nav: cn("absolute inset-x-0 top-0 flex w-full items-center justify-between gap-1", defaults.nav),
        button_previous: cn(
          buttonVariants({ variant: "ghost" }),
          "size-(--cell-size) p-0 select-none aria-disabled:opacity-50",
          defaults.button_previous,
        ),
        button_next: cn(buttonVariants({ variant: "ghost" }), "size-(--cell-size) p-0 select-none aria-disabled:opacity-50", defaults.button_next),
        month_caption: cn("flex h-(--cell-size) w-full items-center justify-center px-(--cell-size)", defaults.month_caption),
        dropdowns: cn("flex h-(--cell-size) w-full items-center justify-center gap-1.5 text-sm font-medium", defaults.dropdowns),
        dropdown_root: cn(
          "border-input has-focus:border-ring has-focus:ring-ring/50 relative rounded-md border shadow-xs has-focus:ring-[3px]",
          defaults.dropdown_root,
        ),
        // The list itself is invisible over the caption text, so the web view draws only its menu.
        dropdown: cn("bg-popover absolute inset-0 opacity-0", defaults.dropdown),
        caption_label: cn(
          "font-medium select-none",
          captionLayout === "label"
            ? "text-sm"
            : "[&>svg]:text-muted-foreground flex h-8 items-center gap-1 rounded-md pr-1 pl-2 text-sm [&>svg]:size-3.5",
          defaults.caption_label,
        ),
        month_grid: "w-full border-collapse",
        weekdays: cn("flex", defaults.weekdays),
        weekday: cn("text-muted-foreground flex-1 rounded-md text-[0.8rem] font-normal select-none", defaults.weekday),
        week: cn("mt-2 flex w-full", defaults.week),
        day: cn("group/day relative aspect-square h-full w-full p-0 text-center select-none", defaults.day),
        today: cn("bg-accent text-accent-foreground rounded-md", defaults.today),
        outside: cn("text-muted-foreground aria-selected:text-muted-foreground", defaults.outside),
        disabled: cn("text-muted-foreground opacity-50", defaults.disabled),
        hidden: cn("invisible", defaults.hidden),
        ...classNames,
      }}
      components={{ Root: CalendarRoot, Chevron: CalendarChevron, DayButton: CalendarDayButton, ...components }}
      {...props}
    />
  );
}

// The parts are components of their own, made once: one made anew in each render is a new kind
// of element to React, which then unmounts the whole month at every render of the form around it
// (a keystroke, a list read in the background), and the day the keyboard was on loses the focus.
function CalendarRoot({ className, rootRef, ...rest }: RootProps) {
  return <div data-slot="calendar" ref={rootRef} className={className} {...rest} />;
}

function CalendarChevron({ className, orientation, size: _size, disabled: _disabled, ...rest }: ChevronProps) {
  const Icon = orientation === "left" ? ChevronLeftIcon : orientation === "right" ? ChevronRightIcon : ChevronDownIcon;
  return <Icon className={cn("size-4", className)} {...rest} />;
}

export function CalendarDayButton({ className, day, modifiers, ...props }: DayButtonProps) {
  const defaults = getDefaultClassNames();
  const ref = useRef<HTMLButtonElement>(null);
  // The day the keyboard moved to takes the focus, as the picker's own button does.
  useEffect(() => {
    if (modifiers.focused) ref.current?.focus();
  }, [modifiers.focused]);
  return (
    <button
      ref={ref}
      type="button"
      data-slot="calendar-day"
      data-selected={modifiers.selected || undefined}
      className={cn(
        buttonVariants({ variant: "ghost", size: "icon" }),
        "data-[selected=true]:bg-primary data-[selected=true]:text-primary-foreground group-data-[focused=true]/day:border-ring group-data-[focused=true]/day:ring-ring/50 flex aspect-square size-auto w-full min-w-(--cell-size) leading-none font-normal group-data-[focused=true]/day:relative group-data-[focused=true]/day:z-10 group-data-[focused=true]/day:ring-[3px]",
        defaults.day_button,
        className,
      )}
      {...props}
    />
  );
}
