import { createContext, useContext } from 'react';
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
import type { ToastTone } from './useToast';

export interface LauncherState {
  instances: Instance[];
  selectedId: string;
  selected: Instance | undefined;
  system: SystemInfo;
  settings: Settings;
  profile: AuthProfile;
  accounts: AuthProfile[];
  versions: VersionEntry[];
  isLaunching: boolean;
  progress: ProgressPayload;
  toast: string | null;
  toastTone: ToastTone;
  logs: LogLine[];
}

export interface LauncherActions {
  notify(text: string, tone?: ToastTone): void;
  addLog(line: NewLogLine): void;
  clearLogs(): void;
  selectInstance(id: string): void;
  refreshSystem(): Promise<void>;
  refreshInstances(): Promise<void>;
  /** True when the instance was made; false when it was refused (the failure is shown). */
  createInstance(name: string, version: string): Promise<boolean>;
  updateInstanceVersion(id: string, version: string): Promise<void>;
  setUsername(username: string): Promise<boolean>;
  addAccount(username: string): Promise<boolean>;
  selectAccount(uuid: string): Promise<void>;
  removeAccount(uuid: string): Promise<void>;
  updateSettings(patch: Partial<Settings>): void;
  saveSettings(): Promise<void>;
  launch(id?: string): Promise<void>;
  cancel(): Promise<void>;
}

export type LauncherContextValue = LauncherState & LauncherActions;

export const LauncherContext = createContext<LauncherContextValue | null>(null);

export function useLauncher(): LauncherContextValue {
  const value = useContext(LauncherContext);
  if (!value) throw new Error('useLauncher must be used inside LauncherProvider');
  return value;
}
