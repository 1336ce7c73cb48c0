import { useCallback, useEffect, useRef } from "react";

export interface InfiniteScrollOptions {
  threshold?: number;
  rootMargin?: string;
  enabled?: boolean;
}

/**
 * Calls `onIntersect` whenever the marker element comes into view. Returns
 * the ref callback for the marker; recording it redraws nothing.
 */
export function useInfiniteScroll(
  onIntersect: () => void,
  { threshold = 0.1, rootMargin = "100px", enabled = true }: InfiniteScrollOptions = {},
): (element: Element | null) => void {
  const targetRef = useRef<Element | null>(null);
  const setTarget = useCallback((element: Element | null) => {
    targetRef.current = element;
  }, []);

  useEffect(() => {
    const target = targetRef.current;
    if (!enabled || !target) return;
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) if (entry.isIntersecting) onIntersect();
      },
      { root: null, rootMargin, threshold },
    );
    observer.observe(target);
    return () => observer.disconnect();
  }, [enabled, onIntersect, threshold, rootMargin]);

  return setTarget;
}
