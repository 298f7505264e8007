import { isInShell, shellBridge } from './shell';

export type Unsubscribe = () => void;

const noop: Unsubscribe = () => {};

/** Subscribes to a back-end event; resolves with the unsubscribe function (a no-op outside the shell). */
export async function listenEvent<T>(event: string, handler: (payload: T) => void): Promise<Unsubscribe> {
  if (!isInShell()) return noop;
  try {
    return await shellBridge().listen(event, (payload) => handler(payload as T));
  } catch (failure) {
    console.warn(`[hadrel] listen "${event}" failed`, failure);
    return noop;
  }
}

/**
 * Subscribes for as long as the returned dispose function has not been called. The unsubscribe
 * function arrives asynchronously; when the caller has already disposed by then (an effect cleaned
 * up before the promise settled), the subscription is ended as soon as it exists.
 */
export function subscribeEvent<T>(event: string, handler: (payload: T) => void): () => void {
  let disposed = false;
  let unsubscribe: Unsubscribe | null = null;
  void listenEvent<T>(event, (payload) => {
    if (!disposed) handler(payload);
  }).then((unsub) => {
    if (disposed) unsub();
    else unsubscribe = unsub;
  });
  return () => {
    if (disposed) return;
    disposed = true;
    if (unsubscribe) {
      unsubscribe();
      unsubscribe = null;
    }
  };
}
