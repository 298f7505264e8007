import { act, render, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { deferred, installFakeBridge, launcherError, startupHandlers } from '../testing/fakeBridge';
import { renderWithLauncher } from '../testing/renderWithLauncher';
import { DEMO_INSTANCES, DEMO_SYSTEM, SEED_LOGS } from './demoData';
import { useLauncher } from './LauncherContext';

const STARTUP_COMMANDS = ['get_system_info', 'list_instances', 'get_profile', 'list_accounts', 'get_settings', 'list_versions'];

describe('start-up inside the shell', () => {
  it('reads each of the six once under strict mode and applies the answers', async () => {
    const instance = { ...DEMO_INSTANCES[1], id: 'hadrel-survival', name: 'Hadrel Survival', loader: 'vanilla' };
    const fake = installFakeBridge({
      ...startupHandlers(),
      list_instances: () => [instance],
      get_profile: () => ({ username: 'Alex', uuid: 'u-1', provider: 'local', premium: false }),
      get_settings: () => ({ ...startupHandlers().get_settings({}) as object, memoryMb: 6144 }),
    });
    const { launcher } = renderWithLauncher();
    await waitFor(() => expect(launcher.current.profile.username).toBe('Alex'));
    expect(fake.calls.map((call) => call.command).sort()).toEqual([...STARTUP_COMMANDS].sort());
    expect(launcher.current.instances).toEqual([instance]);
    expect(launcher.current.selectedId).toBe('hadrel-survival');
    expect(launcher.current.settings.memoryMb).toBe(6144);
    expect(launcher.current.logs).toEqual(SEED_LOGS);
  });

  it('keeps the demo data of a failed read (with a warning) and of an empty instance list', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    installFakeBridge({
      ...startupHandlers(),
      get_system_info: () => launcherError('IO_ERROR', 'disk'),
      list_instances: () => [],
    });
    const { launcher } = renderWithLauncher();
    await waitFor(() => expect(warn).toHaveBeenCalledWith('[hadrel] command "get_system_info" failed, using fallback', expect.anything()));
    expect(launcher.current.system).toEqual(DEMO_SYSTEM);
    expect(launcher.current.instances).toEqual(DEMO_INSTANCES);
  });

  it('appends each game-log event once and replaces progress with each launch-progress payload', async () => {
    const fake = installFakeBridge(startupHandlers());
    const { launcher } = renderWithLauncher();
    await waitFor(() => expect(fake.listenerCount('game-log')).toBe(1));
    expect(fake.listenerCount('launch-progress')).toBe(1);
    act(() => fake.emit('game-log', { timestamp: '10:00:00', level: 'INFO', source: 'auth', message: 'Добавлен аккаунт: Alex' }));
    const progress = { phase: 'download', file: 'a.jar', percent: 40, speedBps: 10, loaded: 4, total: 10 };
    act(() => fake.emit('launch-progress', progress));
    expect(launcher.current.logs.slice(SEED_LOGS.length)).toEqual([
      { timestamp: '10:00:00', level: 'INFO', source: 'auth', message: 'Добавлен аккаунт: Alex', id: 'log-1' },
    ]);
    expect(launcher.current.progress).toEqual(progress);
  });

  it('ends both subscriptions on unmount, also when they are set up only afterwards', async () => {
    const gate = deferred<void>();
    const fake = installFakeBridge(startupHandlers(), { listenDelay: gate.promise });
    const { unmount } = renderWithLauncher();
    unmount();
    gate.resolve();
    // Strict mode subscribed twice per event: all four subscriptions end.
    await waitFor(() => expect(fake.unsubscribeCount).toBe(4));
    expect(fake.listenerCount('game-log')).toBe(0);
    expect(fake.listenerCount('launch-progress')).toBe(0);
  });
});

describe('the context hook and the log buffer', () => {
  it('useLauncher outside the provider throws', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    function Orphan() {
      useLauncher();
      return null;
    }
    expect(() => render(<Orphan />)).toThrow('useLauncher must be used inside LauncherProvider');
  });

  it('keeps a given timestamp (an empty one too), stamps a missing one, numbers the lines', () => {
    const { launcher } = renderWithLauncher();
    act(() => {
      launcher.current.addLog({ level: 'INFO', source: 'a', message: 'one', timestamp: '' });
      launcher.current.addLog({ level: 'WARN', source: 'b', message: 'two' });
      launcher.current.addLog({ level: 'WARN', source: 'b', message: 'three', timestamp: null });
    });
    const added = launcher.current.logs.slice(SEED_LOGS.length);
    expect(added.map((line) => [line.id, line.timestamp === '' ? '' : 'stamped'])).toEqual([
      ['log-1', ''],
      ['log-2', 'stamped'],
      ['log-3', 'stamped'],
    ]);
    expect(added[1].timestamp).toMatch(/^\d\d:\d\d:\d\d$/);
    act(() => launcher.current.clearLogs());
    expect(launcher.current.logs).toEqual([]);
  });

  it('hides the toast 2600 ms after its latest new text', () => {
    vi.useFakeTimers();
    try {
      const { launcher } = renderWithLauncher();
      act(() => launcher.current.notify('один'));
      act(() => vi.advanceTimersByTime(2000));
      act(() => launcher.current.notify('два'));
      act(() => vi.advanceTimersByTime(2000));
      expect(launcher.current.toast).toBe('два');
      act(() => vi.advanceTimersByTime(600));
      expect(launcher.current.toast).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});
