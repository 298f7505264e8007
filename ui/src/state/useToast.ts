import { useCallback, useEffect, useState } from 'react';

export const TOAST_MS = 2600;

/** The toast text; each new text hides itself after TOAST_MS, a newer one restarts the clock. */
export function useToast() {
  const [toast, setToast] = useState<string | null>(null);

  useEffect(() => {
    if (toast === null) return;
    const timer = setTimeout(() => setToast(null), TOAST_MS);
    return () => clearTimeout(timer);
  }, [toast]);

  const notify = useCallback((text: string) => setToast(text), []);
  return { toast, notify };
}
