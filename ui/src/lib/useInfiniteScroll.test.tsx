import { render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useInfiniteScroll, type InfiniteScrollOptions } from "./useInfiniteScroll";

interface FakeObserver {
  callback: IntersectionObserverCallback;
  options: IntersectionObserverInit | undefined;
  targets: Element[];
  disconnected: boolean;
}

let observers: FakeObserver[] = [];

beforeEach(() => {
  observers = [];
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      record: FakeObserver;
      constructor(callback: IntersectionObserverCallback, options?: IntersectionObserverInit) {
        this.record = { callback, options, targets: [], disconnected: false };
        observers.push(this.record);
      }
      observe(target: Element) {
        this.record.targets.push(target);
      }
      disconnect() {
        this.record.disconnected = true;
      }
    },
  );
});
afterEach(() => vi.unstubAllGlobals());

function Marker({ onIntersect, options }: { onIntersect: () => void; options?: InfiniteScrollOptions }) {
  const setTarget = useInfiniteScroll(onIntersect, options);
  return <div ref={setTarget} data-testid="marker" />;
}

function report(observer: FakeObserver, isIntersecting: boolean) {
  observer.callback([{ isIntersecting } as IntersectionObserverEntry], {} as IntersectionObserver);
}

describe("useInfiniteScroll", () => {
  it("observes the marker with the viewport as root and calls back when it comes into view", () => {
    const onIntersect = vi.fn();
    render(<Marker onIntersect={onIntersect} />);
    expect(observers).toHaveLength(1);
    const [observer] = observers;
    expect(observer.options).toEqual({ root: null, rootMargin: "100px", threshold: 0.1 });
    expect(observer.targets[0]).toHaveAttribute("data-testid", "marker");
    report(observer, false);
    expect(onIntersect).not.toHaveBeenCalled();
    report(observer, true);
    expect(onIntersect).toHaveBeenCalledTimes(1);
  });

  it("observes nothing while disabled and rebuilds its observer when the callback changes", () => {
    const { rerender, unmount } = render(<Marker onIntersect={() => {}} options={{ enabled: false }} />);
    expect(observers).toHaveLength(0);
    rerender(<Marker onIntersect={() => {}} />);
    expect(observers).toHaveLength(1);
    rerender(<Marker onIntersect={() => {}} />);
    expect(observers).toHaveLength(2);
    expect(observers[0].disconnected).toBe(true);
    unmount();
    expect(observers[1].disconnected).toBe(true);
  });
});
