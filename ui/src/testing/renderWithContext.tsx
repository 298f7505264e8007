import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { vi } from 'vitest';
import {
  DEFAULT_SETTINGS,
  DEMO_ACCOUNTS,
  DEMO_INSTANCES,
  DEMO_SYSTEM,
  DEMO_VERSIONS,
  INITIAL_PROGRESS,
  SEED_LOGS,
} from '../state/demoData';
import { LauncherContext, type LauncherContextValue } from '../state/LauncherContext';

/** A fixed context value: the demo data, every action a mock; `overrides` replace any key. */
export function fixedLauncher(overrides: Partial<LauncherContextValue> = {}): LauncherContextValue {
  const instances = overrides.instances ?? DEMO_INSTANCES;
  const selectedId = overrides.selectedId ?? instances[0]?.id ?? '';
  return {
    instances,
    selectedId,
    selected: instances.find((entry) => entry.id === selectedId) ?? instances[0],
    system: DEMO_SYSTEM,
    settings: DEFAULT_SETTINGS,
    profile: DEMO_ACCOUNTS[0],
    accounts: DEMO_ACCOUNTS,
    versions: DEMO_VERSIONS,
    isLaunching: false,
    progress: INITIAL_PROGRESS,
    toast: null,
    toastTone: 'success',
    logs: SEED_LOGS,
    notify: vi.fn(),
    addLog: vi.fn(),
    clearLogs: vi.fn(),
    selectInstance: vi.fn(),
    refreshSystem: vi.fn(async () => {}),
    refreshInstances: vi.fn(async () => {}),
    createInstance: vi.fn(async () => true),
    updateInstanceVersion: vi.fn(async () => {}),
    setUsername: vi.fn(async () => true),
    addAccount: vi.fn(async () => true),
    selectAccount: vi.fn(async () => {}),
    removeAccount: vi.fn(async () => {}),
    updateSettings: vi.fn(),
    saveSettings: vi.fn(async () => {}),
    launch: vi.fn(async () => {}),
    cancel: vi.fn(async () => {}),
    ...overrides,
  };
}

export function renderWithContext(ui: ReactNode, overrides: Partial<LauncherContextValue> = {}) {
  const value = fixedLauncher(overrides);
  const result = render(<LauncherContext.Provider value={value}>{ui}</LauncherContext.Provider>);
  return {
    ...result,
    value,
    rerenderWith(next: Partial<LauncherContextValue>) {
      Object.assign(value, next);
      result.rerender(<LauncherContext.Provider value={{ ...value }}>{ui}</LauncherContext.Provider>);
    },
  };
}
