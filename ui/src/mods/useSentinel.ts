import { useEffect, useRef, type RefObject } from 'react';

/**
 * Calls onReach whenever the sentinel comes within 220 px of the visible part of the box. The
 * observation is made afresh whenever `renewKey` changes; a fresh observation reports at once.
 */
export function useSentinel(
  box: RefObject<HTMLElement | null>,
  sentinel: RefObject<HTMLElement | null>,
  active: boolean,
  renewKey: number,
  onReach: () => void,
) {
  const reach = useRef(onReach);
  reach.current = onReach;

  useEffect(() => {
    if (!active || typeof IntersectionObserver === 'undefined') return;
    const target = sentinel.current;
    if (!target) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) reach.current();
      },
      { root: box.current, rootMargin: '220px' },
    );
    observer.observe(target);
    return () => observer.disconnect();
  }, [box, sentinel, active, renewKey]);
}
