import { invokeResult, isInShell } from '../bridge';
import { shellBridge } from '../bridge/shell';
import type { ResultEnvelope } from '../bridge';

/** The reads the page makes once at start-up; the shell sends them with the page. */
export const STARTUP_READS = [
  'get_system_info',
  'list_instances',
  'get_profile',
  'list_accounts',
  'get_settings',
  'list_versions',
] as const;
export type StartupRead = (typeof STARTUP_READS)[number];

// The local reads answer within milliseconds; the version list may wait on the network, so the
// first render never waits for it.
const AWAITED: readonly StartupRead[] = ['get_system_info', 'list_instances', 'get_profile', 'list_accounts', 'get_settings'];
const CEILING_MS = 1000;

const answers = new Map<string, ResultEnvelope<unknown>>();

/**
 * Before the first render: waits (at most a second) for the start-up reads the shell sent with the
 * page and keeps the answers that arrived, so the first render already shows them. Outside the
 * shell, or with a shell that sends nothing early, returns at once.
 */
export async function awaitStartupAnswers(ceilingMs = CEILING_MS): Promise<void> {
  if (!isInShell()) return;
  const bridge = shellBridge();
  const startup = bridge.startup?.bind(bridge);
  if (!startup) return;
  const arrived = new Set<string>();
  const waits = STARTUP_READS.map((command) =>
    startup(command).then((sent: boolean) => {
      if (sent) arrived.add(command);
    }),
  );
  let timer: ReturnType<typeof setTimeout> | undefined;
  const ceiling = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, ceilingMs);
  });
  await Promise.race([Promise.all(AWAITED.map((command) => waits[STARTUP_READS.indexOf(command)])), ceiling]);
  clearTimeout(timer);
  // Each of these has settled: taking it costs no round trip.
  await Promise.all(
    [...arrived].map(async (command) => {
      answers.set(command, await invokeResult(command));
    }),
  );
}

/** The early answer to a start-up read, if it arrived before the first render. */
export function peekStartupAnswer<T>(command: StartupRead): ResultEnvelope<T> | undefined {
  return answers.get(command) as ResultEnvelope<T> | undefined;
}

/** Hands the early answer out once; later reads ask the back end again. */
export function takeStartupAnswer<T>(command: StartupRead): ResultEnvelope<T> | undefined {
  const answer = answers.get(command) as ResultEnvelope<T> | undefined;
  answers.delete(command);
  return answer;
}
