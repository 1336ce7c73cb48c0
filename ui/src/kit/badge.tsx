import { cva, type VariantProps } from "class-variance-authority";
import { Children, type ComponentProps, type ReactNode } from "react";
import { cn } from "./cn";

export const badgeVariants = cva(
  "inline-flex max-w-full min-w-0 items-center rounded-full border [&>svg]:shrink-0 px-2.5 py-0.5 text-xs font-semibold transition-colors focus:outline-none focus:ring-2 focus:ring-ring focus:ring-offset-2",
  {
    variants: {
      variant: {
        default: "border-transparent bg-primary text-primary-foreground hover:bg-primary/80",
        secondary: "border-transparent bg-secondary text-secondary-foreground hover:bg-secondary/80",
        destructive: "border-transparent bg-destructive text-white hover:bg-destructive/80",
        outline: "border-border text-foreground",
      },
    },
    defaultVariants: { variant: "default" },
  },
);

export type BadgeProps = ComponentProps<"div"> & VariantProps<typeof badgeVariants>;

const isText = (child: ReactNode): child is string | number => typeof child === "string" || typeof child === "number";

/**
 * A badge never runs out of the space it is given (a table cell, a dialog's column): it shrinks
 * and cuts its text with an ellipsis, the whole text on hover. A badge of text alone is that
 * text's own box; beside an icon the text runs in a box of their own.
 */
export function Badge({ className, variant, children, title, ...props }: BadgeProps) {
  const parts = Children.toArray(children);
  const textOnly = parts.every(isText);
  const text = parts.filter(isText).join("").trim();
  const drawn: ReactNode[] = [];
  let run: (string | number)[] = [];
  const endRun = () => {
    if (run.length > 0) drawn.push(<span key={`text-${drawn.length}`} className="min-w-0 truncate">{run.join("")}</span>);
    run = [];
  };
  for (const part of parts) {
    if (isText(part)) run.push(part);
    else {
      endRun();
      drawn.push(part);
    }
  }
  endRun();
  return (
    <div
      className={cn(badgeVariants({ variant }), textOnly && "inline-block truncate", className)}
      title={title ?? (text || undefined)}
      {...props}
    >
      {textOnly ? children : drawn}
    </div>
  );
}
