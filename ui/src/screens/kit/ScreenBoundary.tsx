// Keeps a failure while drawing one screen inside that screen: the rest of the window (sidebar,
// header, other screens) stays usable and the screen shows its own error view.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { consoleFailure } from "./errors";

export interface ScreenBoundaryProps {
  /** What shows instead of the screen, given what its drawing threw. */
  fallback: (failure: unknown) => ReactNode;
  /** The console line before the failure. */
  consoleLine?: string;
  children: ReactNode;
}

export class ScreenBoundary extends Component<ScreenBoundaryProps, { failure: { value: unknown } | null }> {
  state: { failure: { value: unknown } | null } = { failure: null };

  static getDerivedStateFromError(failure: unknown) {
    // Boxed: a screen may throw anything, undefined and null included.
    return { failure: { value: failure } };
  }

  componentDidCatch(failure: unknown, info: ErrorInfo) {
    consoleFailure(this.props.consoleLine ?? "Screen failed to render:", failure);
    if (info.componentStack) console.error(info.componentStack);
  }

  render() {
    return this.state.failure ? this.props.fallback(this.state.failure.value) : this.props.children;
  }
}
