import type { HadrelBridge, WindowAction } from '../bridge/types';
import { DEFAULT_SETTINGS, DEMO_ACCOUNTS, DEMO_INSTANCES, DEMO_SYSTEM, DEMO_VERSIONS } from '../state/demoData';

export type Handler = (args: Record<string, unknown>) => unknown;

export interface InvokeCall {
  command: string;
  args: Record<string, unknown>;
}

/** Answers the start-up reads with the demo data so that a test only names what it cares about. */
export function startupHandlers(): Record<string, Handler> {
  return {
    get_system_info: () => DEMO_SYSTEM,
    list_instances: () => DEMO_INSTANCES,
    get_profile: () => DEMO_ACCOUNTS[0],
    list_accounts: () => DEMO_ACCOUNTS,
    get_settings: () => DEFAULT_SETTINGS,
    list_versions: () => DEMO_VERSIONS,
  };
}

/** A failure as the back end sends it. */
export function launcherError(code: string, message: string) {
  return Promise.reject({ code, message });
}

/**
 * Installs a scripted `window.__HADREL__`. A command without a handler fails like an unknown
 * command does in the shell. `listenDelay` lets the unsubscribe function arrive late.
 */
export function installFakeBridge(handlers: Record<string, Handler> = {}, options: { listenDelay?: Promise<void> } = {}) {
  const calls: InvokeCall[] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const windowCalls: WindowAction[] = [];
  const openFileCalls: { title: string }[] = [];
  let unsubscribeCount = 0;
  let openFileAnswer: () => Promise<string | null> = async () => null;
  let windowAnswer: () => Promise<void> = async () => {};

  const bridge: HadrelBridge = {
    async invoke(command, args) {
      calls.push({ command, args });
      const handler = handlers[command];
      if (!handler) throw `Command ${command} not found`;
      return handler(args);
    },
    async listen(event, handler) {
      if (options.listenDelay) await options.listenDelay;
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return () => {
        unsubscribeCount += 1;
        set.delete(handler);
      };
    },
    async window(action) {
      windowCalls.push(action);
      return windowAnswer();
    },
    async openFile(options) {
      openFileCalls.push(options);
      return openFileAnswer();
    },
  };
  window.__HADREL__ = bridge;

  return {
    bridge,
    handlers,
    calls,
    windowCalls,
    openFileCalls,
    callsOf: (command: string) => calls.filter((call) => call.command === command),
    emit(event: string, payload: unknown) {
      for (const handler of listeners.get(event) ?? []) handler(payload);
    },
    listenerCount: (event: string) => listeners.get(event)?.size ?? 0,
    get unsubscribeCount() {
      return unsubscribeCount;
    },
    answerOpenFile(answer: () => Promise<string | null>) {
      openFileAnswer = answer;
    },
    answerWindow(answer: () => Promise<void>) {
      windowAnswer = answer;
    },
  };
}

/** A promise with its resolve function, for answers a test releases itself. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
