import { consoleFailure } from "./errors";

/** Writes a text to the system clipboard; fails when the web view refuses. */
export async function copyText(text: string): Promise<void> {
  if (!navigator.clipboard) throw new Error("The clipboard is not available");
  await navigator.clipboard.writeText(text);
}

/** The row menus' copy: nothing is shown either way, a refusal only reaches the console. */
export function copyQuietly(text: string, failureLine: string): void {
  copyText(text).catch((failure: unknown) => consoleFailure(failureLine, failure));
}
