import { act, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { installFakeBridge, launcherError, startupHandlers, type Handler } from '../testing/fakeBridge';
import { renderWithLauncher } from '../testing/renderWithLauncher';
import { DEFAULT_SETTINGS, DEMO_ACCOUNTS, DEMO_INSTANCES, SEED_LOGS } from './demoData';
import type { Instance } from './types';

/** Renders inside a fake shell whose start-up reads have all been answered. */
async function inShell(handlers: Record<string, Handler> = {}) {
  const fake = installFakeBridge({ ...startupHandlers(), ...handlers });
  const view = renderWithLauncher();
  await waitFor(() => expect(fake.callsOf('list_versions')).toHaveLength(1));
  await waitFor(() => expect(fake.listenerCount('game-log')).toBe(1));
  return { fake, launcher: view.launcher };
}

// Inside the shell the log starts empty: every line is one the page or the back end added.
const addedLogs = (logs: { level: string; source: string; message: string }[]) =>
  logs.map(({ level, source, message }) => ({ level, source, message }));
// In demo mode the seed lines come first.
const demoAddedLogs = (logs: { level: string; source: string; message: string }[]) => addedLogs(logs.slice(SEED_LOGS.length));

describe('instances', () => {
  const backEndInstance: Instance = {
    id: 'Мой_мир',
    name: 'Мой мир',
    version: '1.21.4',
    loader: 'vanilla',
    modsCount: 0,
    lastPlayed: null,
    path: '/data/instances/Мой_мир',
  };

  it('creates through the back end: appends, selects, toasts and logs', async () => {
    const { fake, launcher } = await inShell({ create_instance: () => backEndInstance });
    await act(() => launcher.current.createInstance('Мой мир', '1.21.4'));
    expect(fake.callsOf('create_instance')[0].args).toEqual({ name: 'Мой мир', version: '1.21.4' });
    expect(launcher.current.instances.at(-1)).toEqual(backEndInstance);
    expect(launcher.current.selected).toEqual(backEndInstance);
    expect(launcher.current.toast).toBe('Профиль «Мой мир» создан');
    expect(addedLogs(launcher.current.logs)).toEqual([
      { level: 'SYSTEM', source: 'instances', message: 'Создан профиль Мой мир (1.21.4)' },
    ]);
  });

  it('replaces the listed entry when the back end answers an id already in the list', async () => {
    const rewritten = { ...DEMO_INSTANCES[1], name: 'Vanilla again', version: '1.21' };
    const { launcher } = await inShell({ create_instance: () => rewritten });
    await act(() => launcher.current.createInstance('Vanilla again', '1.21'));
    expect(launcher.current.instances.map((entry) => entry.id)).toEqual(DEMO_INSTANCES.map((entry) => entry.id));
    expect(launcher.current.instances[1]).toEqual(rewritten);
    expect(launcher.current.selectedId).toBe(rewritten.id);
  });

  it('adds nothing when creation fails in the shell, and reports it', async () => {
    const { launcher } = await inShell({ create_instance: () => launcherError('IO_ERROR', 'No space left on device (os error 28)') });
    await act(() => launcher.current.createInstance('Full disk', '1.21.1'));
    expect(launcher.current.instances).toEqual(DEMO_INSTANCES);
    expect(launcher.current.selectedId).toBe(DEMO_INSTANCES[0].id);
    expect(launcher.current.toast).toBe('Ошибка создания профиля: No space left on device (os error 28)');
    expect(addedLogs(launcher.current.logs)).toEqual([
      { level: 'ERROR', source: 'instances', message: 'No space left on device (os error 28)' },
    ]);
  });

  it('creates the local instance in demo mode', async () => {
    const { launcher } = renderWithLauncher();
    await act(() => launcher.current.createInstance('Мой мир', '1.21.1'));
    expect(launcher.current.selected).toMatchObject({ id: '-------', path: 'instances/Мой мир', loader: 'Vanilla' });
  });

  it('changes a version in place with lastPlayed cleared; a failure only toasts', async () => {
    const { launcher, fake } = await inShell({ update_instance_version: () => ({ ...DEMO_INSTANCES[0], version: '1.21' }) });
    await act(() => launcher.current.updateInstanceVersion('hadrel-121', '1.21'));
    expect(launcher.current.instances[0]).toMatchObject({ version: '1.21', lastPlayed: null });
    expect(launcher.current.toast).toBe('Версия профиля изменена: 1.21');
    expect(addedLogs(launcher.current.logs)).toEqual([
      { level: 'INFO', source: 'instances', message: 'Версия профиля hadrel-121 → 1.21' },
    ]);
    fake.handlers.update_instance_version = () => launcherError('INSTANCE_NOT_FOUND', 'Профиль x не найден');
    await act(() => launcher.current.updateInstanceVersion('x', '1.20'));
    expect(launcher.current.toast).toBe('Ошибка смены версии: Профиль x не найден');
  });

  it('refreshInstances keeps the selection when still listed, else takes the first; empty changes nothing', async () => {
    const { launcher, fake } = await inShell();
    act(() => launcher.current.selectInstance('clean-1194'));
    fake.handlers.list_instances = () => [DEMO_INSTANCES[2], DEMO_INSTANCES[0]];
    await act(() => launcher.current.refreshInstances());
    expect(launcher.current.selectedId).toBe('clean-1194');
    fake.handlers.list_instances = () => [DEMO_INSTANCES[1]];
    await act(() => launcher.current.refreshInstances());
    expect(launcher.current.selectedId).toBe('vanilla-1204');
    fake.handlers.list_instances = () => [];
    await act(() => launcher.current.refreshInstances());
    expect(launcher.current.instances).toEqual([DEMO_INSTANCES[1]]);
  });
});

describe('accounts', () => {
  const alex = { username: 'Alex', uuid: 'a-1', provider: 'local', premium: false };

  it('adds and renames through the back end; refusals answer false with a toast', async () => {
    const { launcher, fake } = await inShell({
      add_account: () => alex,
      set_username: () => ({ ...alex, username: 'Alexey' }),
    });
    await act(async () => expect(await launcher.current.addAccount(' Alex ')).toBe(true));
    expect(launcher.current.accounts.at(-1)).toEqual(alex);
    expect(launcher.current.profile).toEqual(alex);
    expect(launcher.current.toast).toBe('Аккаунт «Alex» добавлен');
    await act(async () => expect(await launcher.current.setUsername('Alexey')).toBe(true));
    expect(launcher.current.accounts.at(-1)?.username).toBe('Alexey');
    expect(launcher.current.toast).toBe('Ник изменён: Alexey');
    // add_account and set_username write their own console lines; the page adds none.
    expect(addedLogs(launcher.current.logs)).toEqual([]);

    fake.handlers.add_account = () => launcherError('DUPLICATE_NICKNAME', 'Аккаунт с таким ником уже есть');
    await act(async () => expect(await launcher.current.addAccount('player')).toBe(false));
    expect(launcher.current.toast).toBe('Ошибка добавления: Аккаунт с таким ником уже есть');
    fake.handlers.set_username = () => launcherError('INVALID_NICKNAME', 'Ник должен содержать от 3 до 16 символов');
    await act(async () => expect(await launcher.current.setUsername('ab')).toBe(false));
    expect(launcher.current.toast).toBe('Ошибка смены ника: Ник должен содержать от 3 до 16 символов');
  });

  it('removes the active account and asks the back end for the new active one', async () => {
    let removed = false;
    const { launcher, fake } = await inShell({
      remove_account: () => {
        removed = true;
        return [DEMO_ACCOUNTS[1]];
      },
      get_profile: () => (removed ? DEMO_ACCOUNTS[1] : DEMO_ACCOUNTS[0]),
    });
    const profileReadsBefore = fake.callsOf('get_profile').length;
    await act(() => launcher.current.removeAccount(DEMO_ACCOUNTS[0].uuid));
    expect(fake.callsOf('get_profile')).toHaveLength(profileReadsBefore + 1);
    expect(launcher.current.accounts).toEqual([DEMO_ACCOUNTS[1]]);
    expect(launcher.current.profile).toEqual(DEMO_ACCOUNTS[1]);
    expect(launcher.current.toast).toBe('Аккаунт удалён · активный: Steve');
    // remove_account logs the removal itself.
    expect(addedLogs(launcher.current.logs)).toEqual([]);
  });

  it('refuses to remove the last account without calling the back end', async () => {
    const { launcher, fake } = await inShell({ list_accounts: () => [DEMO_ACCOUNTS[0]] });
    await waitFor(() => expect(launcher.current.accounts).toHaveLength(1));
    await act(() => launcher.current.removeAccount(DEMO_ACCOUNTS[0].uuid));
    expect(fake.callsOf('remove_account')).toHaveLength(0);
    expect(launcher.current.toast).toBe('Нельзя удалить последний аккаунт');
  });

  it('works on local values in demo mode, one console line per action', async () => {
    const { launcher } = renderWithLauncher();
    await act(() => launcher.current.selectAccount(DEMO_ACCOUNTS[1].uuid));
    expect(launcher.current.profile).toEqual(DEMO_ACCOUNTS[1]);
    await act(() => launcher.current.removeAccount(DEMO_ACCOUNTS[1].uuid));
    expect(launcher.current.profile).toEqual(DEMO_ACCOUNTS[0]);
    expect(launcher.current.toast).toBe('Аккаунт удалён · активный: Player');
    await act(async () => expect(await launcher.current.addAccount('Builder')).toBe(true));
    expect(launcher.current.profile.uuid).toMatch(/^demo-\d+$/);
    await act(async () => expect(await launcher.current.setUsername('Digger')).toBe(true));
    expect(demoAddedLogs(launcher.current.logs)).toEqual([
      { level: 'INFO', source: 'auth', message: 'Выбран аккаунт: Steve' },
      { level: 'WARN', source: 'auth', message: 'Аккаунт удалён' },
      { level: 'INFO', source: 'auth', message: 'Добавлен аккаунт: Builder' },
      { level: 'INFO', source: 'auth', message: 'Ник: Digger' },
    ]);
  });
});

describe('settings', () => {
  it('sends the whole record; the back end logs the save, the page adds no line', async () => {
    const { launcher, fake } = await inShell({ save_settings: () => null });
    act(() => launcher.current.updateSettings({ memoryMb: 6144, accessToken: 'secret-token-42' }));
    await act(() => launcher.current.saveSettings());
    expect(fake.callsOf('save_settings')[0].args).toEqual({
      settings: { ...DEFAULT_SETTINGS, memoryMb: 6144, accessToken: 'secret-token-42' },
    });
    expect(launcher.current.toast).toBe('Настройки сохранены');
    expect(addedLogs(launcher.current.logs)).toEqual([]);
    expect(JSON.stringify(launcher.current.logs)).not.toContain('secret-token-42');
  });

  it('in demo mode the one line names memory and window, never the token', async () => {
    const { launcher } = renderWithLauncher();
    act(() => launcher.current.updateSettings({ memoryMb: 6144, accessToken: 'secret-token-42' }));
    await act(() => launcher.current.saveSettings());
    expect(demoAddedLogs(launcher.current.logs)).toEqual([
      { level: 'INFO', source: 'settings', message: 'Память: 6144 MB, окно: 1280x720' },
    ]);
    expect(JSON.stringify(launcher.current.logs)).not.toContain('secret-token-42');
  });

  it('reports a failed save as a toast and an ERROR line', async () => {
    const refusal = 'invalid args `settings` for command `save_settings`: invalid type: floating point `1.5`, expected u32';
    const { launcher } = await inShell({ save_settings: () => Promise.reject(refusal) });
    await act(() => launcher.current.saveSettings());
    expect(launcher.current.toast).toBe(`Ошибка сохранения: ${refusal}`);
    expect(addedLogs(launcher.current.logs)).toEqual([{ level: 'ERROR', source: 'settings', message: refusal }]);
  });
});

describe('launch inside the shell', () => {
  it('runs launch_game for the instance, ends at 100% in phase start and shows the new last start', async () => {
    let played = false;
    const { launcher, fake } = await inShell({
      launch_game: () => {
        played = true;
        return null;
      },
      list_instances: () =>
        DEMO_INSTANCES.map((entry) => (played && entry.id === 'vanilla-1204' ? { ...entry, lastPlayed: '14.12.2026 22:00' } : entry)),
    });
    await act(() => launcher.current.launch('vanilla-1204'));
    await waitFor(() => expect(launcher.current.selected?.lastPlayed).toBe('14.12.2026 22:00'));
    expect(fake.callsOf('launch_game')[0].args).toEqual({ instanceId: 'vanilla-1204' });
    expect(launcher.current.selectedId).toBe('vanilla-1204');
    expect(launcher.current.isLaunching).toBe(false);
    expect(launcher.current.progress).toMatchObject({ percent: 100, phase: 'start', file: 'version_manifest_v2.json', total: 6 });
    expect(addedLogs(launcher.current.logs)).toEqual([
      { level: 'SYSTEM', source: 'launcher', message: 'Запуск Vanilla 1.20.4 → Minecraft 1.20.4' },
    ]);
  });

  it('ignores an unknown id and a second launch while one runs', async () => {
    let release!: () => void;
    const { launcher, fake } = await inShell({ launch_game: () => new Promise<null>((resolve) => (release = () => resolve(null))) });
    await act(() => launcher.current.launch('no-such-id'));
    expect(fake.callsOf('launch_game')).toHaveLength(0);
    let first!: Promise<void>;
    act(() => {
      first = launcher.current.launch();
    });
    await act(() => launcher.current.launch('clean-1194'));
    expect(fake.callsOf('launch_game')).toHaveLength(1);
    expect(launcher.current.selectedId).toBe('hadrel-121');
    await act(async () => {
      release();
      await first;
    });
  });

  it('after a cancel, the stale launch_game answer changes no state but is still reported', async () => {
    const answers: Array<(failure: unknown) => void> = [];
    const { launcher, fake } = await inShell({
      launch_game: () => new Promise((_resolve, reject) => answers.push(reject)),
      cancel_launch: () => null,
    });
    let stale!: Promise<void>;
    act(() => {
      stale = launcher.current.launch();
    });
    expect(launcher.current.isLaunching).toBe(true);
    await act(() => launcher.current.cancel());
    expect(fake.callsOf('cancel_launch')).toHaveLength(1);
    expect(launcher.current.isLaunching).toBe(false);

    // A new launch starts before the old answer arrives; the old answer must not end it.
    act(() => {
      void launcher.current.launch();
    });
    const progress = { phase: 'download', file: 'client.jar', percent: 30, speedBps: 1, loaded: 3, total: 10 };
    act(() => fake.emit('launch-progress', progress));
    await act(async () => {
      answers[0]({ code: 'CANCELLED', message: 'Запуск отменён' });
      await stale;
    });
    expect(launcher.current.isLaunching).toBe(true);
    expect(launcher.current.progress).toEqual(progress);
    expect(launcher.current.toast).toBe('Ошибка запуска: Запуск отменён');
    expect(launcher.current.toastTone).toBe('error');
    // The back end writes the failure's log line; the page adds none of its own (one line per failure).
    expect(addedLogs(launcher.current.logs).filter((line) => line.level === 'ERROR')).toEqual([]);
  });

  it('a failure of the current launch resets progress', async () => {
    const { launcher } = await inShell({ launch_game: () => launcherError('ALREADY_RUNNING', 'Игра уже запущена') });
    await act(() => launcher.current.launch());
    expect(launcher.current.isLaunching).toBe(false);
    expect(launcher.current.progress).toEqual({ phase: 'prepare', file: '', percent: 0, speedBps: 0, loaded: 0, total: 0 });
    expect(launcher.current.toast).toBe('Ошибка запуска: Игра уже запущена');
  });
});

describe('simulated launch in demo mode', () => {
  it('runs 28 ticks of 110 ms with its two downloader lines and ends with the success line', () => {
    vi.useFakeTimers();
    try {
      const { launcher } = renderWithLauncher();
      act(() => void launcher.current.launch());
      act(() => vi.advanceTimersByTime(110 * 27));
      expect(launcher.current.isLaunching).toBe(true);
      expect(launcher.current.progress.phase).toBe('assets');
      act(() => vi.advanceTimersByTime(110));
      expect(launcher.current.isLaunching).toBe(false);
      expect(launcher.current.progress).toMatchObject({ phase: 'start', percent: 100, total: 186_000_000 });
      expect(demoAddedLogs(launcher.current.logs)).toEqual([
        { level: 'SYSTEM', source: 'launcher', message: 'Запуск Hadrel Survival → Minecraft 1.21.1' },
        { level: 'INFO', source: 'downloader', message: 'Манифест версии получен (SHA1 ok)' },
        { level: 'INFO', source: 'downloader', message: 'Библиотеки загружены: 42 файла' },
        { level: 'SYSTEM', source: 'launcher', message: 'Игра запущена. Удачной игры!' },
      ]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('cancel stops the simulation and logs the cancellation', async () => {
    vi.useFakeTimers();
    try {
      const { launcher } = renderWithLauncher();
      act(() => void launcher.current.launch());
      act(() => vi.advanceTimersByTime(110 * 5));
      await act(() => launcher.current.cancel());
      act(() => vi.advanceTimersByTime(110 * 40));
      expect(launcher.current.isLaunching).toBe(false);
      expect(launcher.current.progress.percent).toBe(0);
      expect(demoAddedLogs(launcher.current.logs).at(-1)).toEqual({ level: 'WARN', source: 'launcher', message: 'Запуск отменён' });
    } finally {
      vi.useRealTimers();
    }
  });
});
