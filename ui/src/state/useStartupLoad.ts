import { useEffect, useRef, type Dispatch, type SetStateAction } from 'react';
import { invokeOr, subscribeEvent } from '../bridge';
import { DEFAULT_SETTINGS, DEMO_ACCOUNTS, DEMO_INSTANCES, DEMO_PROFILE, DEMO_SYSTEM, DEMO_VERSIONS } from './demoData';
import type {
  AuthProfile,
  Instance,
  LogLine,
  NewLogLine,
  ProgressPayload,
  Settings,
  SystemInfo,
  VersionEntry,
} from './types';

interface StartupSetters {
  setSystem: Dispatch<SetStateAction<SystemInfo>>;
  setInstances: Dispatch<SetStateAction<Instance[]>>;
  setSelectedId: Dispatch<SetStateAction<string>>;
  setProfile: Dispatch<SetStateAction<AuthProfile>>;
  setAccounts: Dispatch<SetStateAction<AuthProfile[]>>;
  setSettings: Dispatch<SetStateAction<Settings>>;
  setVersions: Dispatch<SetStateAction<VersionEntry[]>>;
  setProgress: Dispatch<SetStateAction<ProgressPayload>>;
  addLog(line: NewLogLine): void;
}

function toLogLine(payload: Partial<LogLine> | null | undefined): NewLogLine {
  return {
    timestamp: payload?.timestamp == null ? null : String(payload.timestamp),
    level: String(payload?.level ?? 'INFO'),
    source: String(payload?.source ?? ''),
    message: String(payload?.message ?? ''),
  };
}

/**
 * The six start-up reads (once per page, even when an effect runs twice) and the two event
 * subscriptions (ended on unmount, also when the unsubscribe function arrives only afterwards).
 */
export function useStartupLoad(setters: StartupSetters) {
  const loaded = useRef(false);
  const latest = useRef(setters);
  latest.current = setters;

  useEffect(() => {
    if (loaded.current) return;
    loaded.current = true;
    const s = latest.current;
    void invokeOr<SystemInfo>('get_system_info', {}, DEMO_SYSTEM).then(s.setSystem);
    void invokeOr<Instance[]>('list_instances', {}, DEMO_INSTANCES).then((list) => {
      if (!Array.isArray(list) || list.length === 0) return;
      s.setInstances(list);
      s.setSelectedId(list[0].id);
    });
    void invokeOr<AuthProfile>('get_profile', {}, DEMO_PROFILE).then(s.setProfile);
    void invokeOr<AuthProfile[]>('list_accounts', {}, DEMO_ACCOUNTS).then(s.setAccounts);
    void invokeOr<Settings>('get_settings', {}, DEFAULT_SETTINGS).then(s.setSettings);
    void invokeOr<VersionEntry[]>('list_versions', {}, DEMO_VERSIONS).then(s.setVersions);
  }, []);

  useEffect(() => {
    const stopProgress = subscribeEvent<ProgressPayload>('launch-progress', (payload) =>
      latest.current.setProgress(payload),
    );
    const stopLog = subscribeEvent<Partial<LogLine>>('game-log', (payload) =>
      latest.current.addLog(toLogLine(payload)),
    );
    return () => {
      stopProgress();
      stopLog();
    };
  }, []);
}
