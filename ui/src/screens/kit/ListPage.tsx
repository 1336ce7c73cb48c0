// The frame of a record list screen and its three states: the skeleton of a
// first load, the error view, and the table with its dialogs.
import { useAtomValue } from "jotai";
import { AlertCircleIcon, type LucideIcon } from "lucide-react";
import { cloneElement, isValidElement, useEffect, type ReactNode } from "react";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/kit/card";
import { activeAccountIdAtom } from "@/data/accounts";
import { Skeleton } from "@/kit/skeleton";
import { PageHeader } from "@/layout/PageHeader";
import { consoleFailure, errorViewText } from "./errors";
import { ScreenBoundary } from "./ScreenBoundary";

/** The page header over content that fills the rest of the height. */
export function PageFrame({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="mb-3 flex-shrink-0">
        <PageHeader title={title} />
      </div>
      <div className="min-h-0 flex-1">{children}</div>
    </div>
  );
}

export interface ListPageProps {
  title: string;
  /** The first load of the current key: no rows to show yet. */
  isInitialLoading: boolean;
  /** A failure of the list; the error view replaces the screen. */
  error: unknown;
  skeleton: ReactNode;
  /**
   * Shown alone, so it brings its own page header when it wants one. It is also what shows when
   * drawing the screen fails: the element is then given the thrown failure as its `error`.
   */
  errorView: ReactNode;
  /** The table, then the screen's dialogs. */
  children: ReactNode;
}

export function ListPage({ title, isInitialLoading, error, skeleton, errorView, children }: ListPageProps) {
  const failed = (failure: unknown) =>
    isValidElement<{ error?: unknown }>(errorView) ? cloneElement(errorView, { error: failure }) : errorView;
  // Each account's list is a table of its own: it opens at the top, not where the other one was.
  const account = useAtomValue(activeAccountIdAtom) ?? "";
  let body: ReactNode;
  if (isInitialLoading) body = <PageFrame title={title}>{skeleton}</PageFrame>;
  else if (error) body = errorView;
  else
    body = (
      <PageFrame key={account} title={title}>
        {children}
      </PageFrame>
    );
  return (
    <ScreenBoundary fallback={failed} consoleLine={`${title} screen failed:`}>
      {body}
    </ScreenBoundary>
  );
}

/**
 * A failed list shown as a centred notice under the page header; the failure goes to the
 * console after `consoleLine`.
 */
export function ListErrorView({
  title,
  icon: Icon,
  heading,
  text,
  error,
  consoleLine,
}: {
  title: string;
  icon: LucideIcon;
  heading: string;
  text: string;
  error: unknown;
  consoleLine: string;
}) {
  useEffect(() => {
    consoleFailure(consoleLine, error);
  }, [consoleLine, error]);
  return (
    <PageFrame title={title}>
      <Card className="h-full">
        <CardContent className="flex h-full flex-col items-center justify-center gap-2 p-8 text-center">
          <Icon className="text-muted-foreground mb-2 size-12" />
          <h3 className="text-lg font-semibold">{heading}</h3>
          <p className="text-muted-foreground text-sm">{text}</p>
        </CardContent>
      </Card>
    </PageFrame>
  );
}

/** A failed list shown as a card naming the failure's message. */
export function ErrorCard({ title, description, error }: { title: string; description: string; error: unknown }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle className="flex items-center gap-2">
          <AlertCircleIcon className="text-destructive size-5" />
          {title}
        </CardTitle>
        <CardDescription>{description}</CardDescription>
      </CardHeader>
      <CardContent>
        <div className="bg-destructive/10 text-destructive rounded-md p-4 text-sm">{errorViewText(error)}</div>
      </CardContent>
    </Card>
  );
}

/** What one placeholder cell of a skeleton row holds. */
export type SkeletonCell = "stack" | "badge" | "bar";

function SkeletonCellView({ kind }: { kind: SkeletonCell }) {
  if (kind === "stack")
    return (
      <div className="space-y-1">
        <Skeleton className="h-4 w-32" />
        <Skeleton className="h-3 w-24" />
      </div>
    );
  if (kind === "badge") return <Skeleton className="h-5 w-16 rounded-full" />;
  return <Skeleton className="h-4 w-20" />;
}

/** The table card's stand-in while the first page loads: header bars, a header row and three rows. */
export function TableSkeleton({ cells, rows = 3 }: { cells: SkeletonCell[]; rows?: number }) {
  return (
    <Card className="h-full" data-slot="table-skeleton">
      <CardHeader className="flex flex-row items-start justify-between">
        <div className="space-y-2">
          <Skeleton className="h-5 w-32" />
          <Skeleton className="h-4 w-56" />
        </div>
        <Skeleton className="h-8 w-28" />
      </CardHeader>
      <CardContent>
        <table className="w-full">
          <thead>
            <tr>
              {cells.map((_, i) => (
                <th key={i} className="p-2">
                  <Skeleton className="h-4 w-16" />
                </th>
              ))}
              <th className="w-[50px]" />
            </tr>
          </thead>
          <tbody>
            {Array.from({ length: rows }, (_, r) => (
              <tr key={r}>
                {cells.map((kind, i) => (
                  <td key={i} className="p-2">
                    <SkeletonCellView kind={kind} />
                  </td>
                ))}
                <td className="p-2">
                  <Skeleton className="size-8" />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </CardContent>
    </Card>
  );
}
