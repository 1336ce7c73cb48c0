import { trackEvent } from "@/shell/host";

/** Records one analytics event. Callers never wait on it and never see it fail. */
export function track(eventName: string, properties: Record<string, unknown> = {}): Promise<void> {
  return trackEvent(eventName, properties).catch(() => {
    // Analytics must never change the outcome of what the user did.
  });
}
