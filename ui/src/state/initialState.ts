import { DEFAULT_SETTINGS, DEMO_ACCOUNTS, DEMO_INSTANCES, DEMO_PROFILE, DEMO_SYSTEM, DEMO_VERSIONS, SEED_LOGS } from './demoData';
import { peekStartupAnswer, type StartupRead } from './startupAnswers';
import type { AuthProfile, Instance, LogLine, Settings, SystemInfo, VersionEntry } from './types';

export interface StartingState {
  instances: Instance[];
  system: SystemInfo;
  settings: Settings;
  profile: AuthProfile;
  accounts: AuthProfile[];
  versions: VersionEntry[];
  logs: LogLine[];
}

/** Before the back end has answered: nothing is known yet. */
export const UNKNOWN_SYSTEM: SystemInfo = { totalRamMb: 0, availableRamMb: 0, os: '', arch: '', java: null };
export const NO_PROFILE: AuthProfile = { username: '', uuid: '', provider: 'local', premium: false };

/**
 * What the page shows before its first reads answer: the demo data in demo mode (a plain browser),
 * and inside the shell nothing invented — empty lists and an empty console until the back end answers,
 * except for the start-up answers that came with the page.
 */
export function startingState(inShell: boolean): StartingState {
  if (!inShell) {
    return {
      instances: DEMO_INSTANCES,
      system: DEMO_SYSTEM,
      settings: DEFAULT_SETTINGS,
      profile: DEMO_PROFILE,
      accounts: DEMO_ACCOUNTS,
      versions: DEMO_VERSIONS,
      logs: SEED_LOGS,
    };
  }
  const early = <T,>(command: StartupRead, fallback: T, usable: (value: T) => boolean = () => true): T => {
    const answer = peekStartupAnswer<T>(command);
    return answer?.ok && usable(answer.value) ? answer.value : fallback;
  };
  const nonEmptyList = (value: unknown) => Array.isArray(value) && value.length > 0;
  return {
    instances: early<Instance[]>('list_instances', [], nonEmptyList),
    system: early<SystemInfo>('get_system_info', UNKNOWN_SYSTEM),
    settings: early<Settings>('get_settings', DEFAULT_SETTINGS),
    profile: early<AuthProfile>('get_profile', NO_PROFILE),
    accounts: early<AuthProfile[]>('list_accounts', []),
    versions: early<VersionEntry[]>('list_versions', []),
    logs: [],
  };
}
