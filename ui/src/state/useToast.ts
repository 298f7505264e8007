import { useCallback, useEffect, useState } from 'react';

export const TOAST_MS = 2600;

export type ToastTone = 'success' | 'error';

/**
 * The toast text and its tone (a success or a failure); each new text hides itself after TOAST_MS,
 * a newer one restarts the clock.
 */
export function useToast() {
  const [toast, setToast] = useState<string | null>(null);
  const [toastTone, setToastTone] = useState<ToastTone>('success');

  useEffect(() => {
    if (toast === null) return;
    const timer = setTimeout(() => setToast(null), TOAST_MS);
    return () => clearTimeout(timer);
  }, [toast]);

  const notify = useCallback((text: string, tone: ToastTone = 'success') => {
    setToast(text);
    setToastTone(tone);
  }, []);
  return { toast, toastTone, notify };
}
