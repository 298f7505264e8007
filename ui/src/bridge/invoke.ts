import { errorText } from './errorText';
import { isInShell, shellBridge } from './shell';
import type { ResultEnvelope } from './types';

type Args = Record<string, unknown>;

/** Runs a read; outside the shell, or when the call fails, answers the fallback. */
export async function invokeOr<T>(command: string, args: Args | undefined, fallback: T): Promise<T> {
  if (!isInShell()) return fallback;
  try {
    return (await shellBridge().invoke(command, args ?? {})) as T;
  } catch (failure) {
    console.warn(`[hadrel] command "${command}" failed, using fallback`, failure);
    return fallback;
  }
}

/** Runs a change; outside the shell answers {ok: false, error: "demo"} without calling anything. */
export async function invokeResult<T>(command: string, args: Args = {}): Promise<ResultEnvelope<T>> {
  if (!isInShell()) return { ok: false, error: 'demo' };
  try {
    const value = (await shellBridge().invoke(command, args)) as T;
    return { ok: true, value };
  } catch (failure) {
    return { ok: false, error: errorText(failure) };
  }
}
