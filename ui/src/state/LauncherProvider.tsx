import { useCallback, useMemo, useState, type ReactNode } from 'react';
import {
  DEFAULT_SETTINGS,
  DEMO_ACCOUNTS,
  DEMO_INSTANCES,
  DEMO_PROFILE,
  DEMO_SYSTEM,
  DEMO_VERSIONS,
  INITIAL_PROGRESS,
} from './demoData';
import { LauncherContext, type LauncherContextValue } from './LauncherContext';
import { useAccountActions } from './useAccountActions';
import { useInstanceActions } from './useInstanceActions';
import { useLaunchControl } from './useLaunchControl';
import { useLogBuffer } from './useLogBuffer';
import { useSettingsActions } from './useSettingsActions';
import { useStartupLoad } from './useStartupLoad';
import { useToast } from './useToast';
import { invokeOr } from '../bridge';
import type { AuthProfile, Instance, ProgressPayload, Settings, SystemInfo, VersionEntry } from './types';

export function LauncherProvider({ children }: { children: ReactNode }) {
  const [instances, setInstances] = useState<Instance[]>(DEMO_INSTANCES);
  const [selectedId, setSelectedId] = useState<string>(DEMO_INSTANCES[0].id);
  const [system, setSystem] = useState<SystemInfo>(DEMO_SYSTEM);
  const [settings, setSettings] = useState<Settings>(DEFAULT_SETTINGS);
  const [profile, setProfile] = useState<AuthProfile>(DEMO_PROFILE);
  const [accounts, setAccounts] = useState<AuthProfile[]>(DEMO_ACCOUNTS);
  const [versions, setVersions] = useState<VersionEntry[]>(DEMO_VERSIONS);
  const [progress, setProgress] = useState<ProgressPayload>(INITIAL_PROGRESS);
  const { toast, notify } = useToast();
  const { logs, addLog, clearLogs } = useLogBuffer();

  const selected = useMemo(
    () => instances.find((entry) => entry.id === selectedId) ?? instances[0],
    [instances, selectedId],
  );

  useStartupLoad({
    setSystem,
    setInstances,
    setSelectedId,
    setProfile,
    setAccounts,
    setSettings,
    setVersions,
    setProgress,
    addLog,
  });

  const refreshSystem = useCallback(async () => {
    setSystem(await invokeOr<SystemInfo>('get_system_info', {}, DEMO_SYSTEM));
  }, []);

  const instanceActions = useInstanceActions({ setInstances, setSelectedId, addLog, notify });
  const accountActions = useAccountActions({ profile, accounts, setProfile, setAccounts, addLog, notify });
  const settingsActions = useSettingsActions({ settings, setSettings, addLog, notify });
  const { isLaunching, launch, cancel } = useLaunchControl({
    instances,
    selected,
    selectInstance: instanceActions.selectInstance,
    setProgress,
    addLog,
    notify,
  });

  const value = useMemo<LauncherContextValue>(
    () => ({
      instances,
      selectedId,
      selected,
      system,
      settings,
      profile,
      accounts,
      versions,
      isLaunching,
      progress,
      toast,
      logs,
      notify,
      addLog,
      clearLogs,
      refreshSystem,
      ...instanceActions,
      ...accountActions,
      ...settingsActions,
      launch,
      cancel,
    }),
    [
      instances,
      selectedId,
      selected,
      system,
      settings,
      profile,
      accounts,
      versions,
      isLaunching,
      progress,
      toast,
      logs,
      notify,
      addLog,
      clearLogs,
      refreshSystem,
      instanceActions,
      accountActions,
      settingsActions,
      launch,
      cancel,
    ],
  );

  return <LauncherContext.Provider value={value}>{children}</LauncherContext.Provider>;
}
