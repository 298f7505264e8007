/**
 * Gives the page a `window.__HADREL__` that forwards invocations to the current host process and
 * hands the host's events to the page's listeners. `link.host` may be replaced (host restart).
 */
export async function connectPageToHost(page, link) {
  await page.exposeBinding('__hadrelHostInvoke', (_source, command, args) => link.host.invoke(command, args));
  await page.addInitScript(() => {
    const listeners = new Map();
    window.__hadrelWindowCalls = [];
    window.__hadrelHostEvent = (event, payload) => {
      for (const handler of listeners.get(event) ?? []) handler(payload);
    };
    window.__HADREL__ = {
      async invoke(command, args) {
        const answer = await window.__hadrelHostInvoke(command, args ?? {});
        if ('error' in answer) throw answer.error;
        return answer.ok;
      },
      async listen(event, handler) {
        const set = listeners.get(event) ?? new Set();
        set.add(handler);
        listeners.set(event, set);
        return () => set.delete(handler);
      },
      async window(action) {
        window.__hadrelWindowCalls.push(action);
      },
      async openFile() {
        return null;
      },
    };
  });
}

/** Forwards the host's events into the page; events that arrive while the page reloads are lost. */
export function forwardHostEvents(page, host) {
  return host.onEvent((event, payload) => {
    page.evaluate(([name, data]) => window.__hadrelHostEvent?.(name, data), [event, payload]).catch(() => {});
  });
}
