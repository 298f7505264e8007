import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred, installFakeBridge, launcherError } from '../testing/fakeBridge';
import { invokeOr, invokeResult, isInShell, listenEvent, pickJavaExecutable, subscribeEvent, windowAction } from '.';

afterEach(() => {
  delete window.__HADREL__;
});

describe('outside the shell', () => {
  it('calls nothing: reads answer the fallback, changes answer "demo"', async () => {
    expect(isInShell()).toBe(false);
    await expect(invokeOr('list_instances', {}, ['fallback'])).resolves.toEqual(['fallback']);
    await expect(invokeResult('save_settings', {})).resolves.toEqual({ ok: false, error: 'demo' });
    // Subscribing gives a function to call on unmount, and a window action touches no window.
    const unsubscribe = await listenEvent('game-log', () => {});
    unsubscribe();
    const close = vi.spyOn(window, 'close').mockImplementation(() => {});
    const warn = vi.spyOn(console, 'warn');
    await windowAction('close');
    expect(close).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
    close.mockRestore();
    warn.mockRestore();
    await expect(pickJavaExecutable()).resolves.toBe('C:\\Program Files\\Java\\jdk-21\\bin\\java.exe');
  });
});

describe('invokeOr and invokeResult inside the shell', () => {
  it('answers the result, or the fallback with a console warning', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const fake = installFakeBridge({
      get_settings: () => ({ memoryMb: 2048 }),
      list_versions: () => launcherError('NETWORK_ERROR', 'error sending request'),
    });
    expect(isInShell()).toBe(true);
    await expect(invokeOr('get_settings', undefined, null)).resolves.toEqual({ memoryMb: 2048 });
    expect(fake.calls[0]).toEqual({ command: 'get_settings', args: {} });
    await expect(invokeOr('list_versions', {}, [])).resolves.toEqual([]);
    expect(warn).toHaveBeenCalledWith('[hadrel] command "list_versions" failed, using fallback', {
      code: 'NETWORK_ERROR',
      message: 'error sending request',
    });
  });

  it.each([
    ['a LauncherError object gives its message', { code: 'LAST_ACCOUNT', message: 'Нельзя удалить последний аккаунт' }, 'Нельзя удалить последний аккаунт'],
    ['an Error gives its message', new Error('boom'), 'boom'],
    ['a refusal text stays as it is', 'Command list_modz not found', 'Command list_modz not found'],
    ['a number becomes text', 42, '42'],
  ])('failure text: %s', async (_case, failure, text) => {
    installFakeBridge({ remove_account: () => Promise.reject(failure) });
    await expect(invokeResult('remove_account', { uuid: 'x' })).resolves.toEqual({ ok: false, error: text });
  });

  it('wraps a success, null included', async () => {
    installFakeBridge({ save_settings: () => null });
    await expect(invokeResult('save_settings')).resolves.toEqual({ ok: true, value: null });
  });
});

describe('event subscriptions', () => {
  it('ends a subscription whose unsubscribe function arrives after the dispose', async () => {
    const gate = deferred<void>();
    const fake = installFakeBridge({}, { listenDelay: gate.promise });
    const seen: unknown[] = [];
    const dispose = subscribeEvent('game-log', (payload) => seen.push(payload));
    dispose();
    gate.resolve();
    await vi.waitFor(() => expect(fake.unsubscribeCount).toBe(1));
    expect(fake.listenerCount('game-log')).toBe(0);
    fake.emit('game-log', { message: 'late' });
    expect(seen).toEqual([]);
  });

  it('delivers payloads until disposed', async () => {
    const fake = installFakeBridge();
    const seen: unknown[] = [];
    const dispose = subscribeEvent('launch-progress', (payload) => seen.push(payload));
    await vi.waitFor(() => expect(fake.listenerCount('launch-progress')).toBe(1));
    fake.emit('launch-progress', { percent: 5 });
    dispose();
    fake.emit('launch-progress', { percent: 6 });
    expect(seen).toEqual([{ percent: 5 }]);
    await vi.waitFor(() => expect(fake.unsubscribeCount).toBe(1));
    expect(fake.listenerCount('launch-progress')).toBe(0);
  });
});

describe('window control and the file dialog', () => {
  it('performs window actions through the lazily loaded piece; a failure only warns', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const fake = installFakeBridge();
    await windowAction('minimize');
    await windowAction('startDragging');
    expect(fake.windowCalls).toEqual(['minimize', 'startDragging']);
    fake.answerWindow(() => Promise.reject(new Error('no window manager')));
    await expect(windowAction('toggleMaximize')).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith('[hadrel] window action failed', expect.any(Error));
  });

  it('opens the java dialog with its title; cancel and failure give null', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const fake = installFakeBridge();
    fake.answerOpenFile(async () => '/opt/jdk/bin/java');
    await expect(pickJavaExecutable()).resolves.toBe('/opt/jdk/bin/java');
    expect(fake.openFileCalls).toEqual([{ title: 'Выберите java.exe' }]);
    fake.answerOpenFile(async () => null);
    await expect(pickJavaExecutable()).resolves.toBeNull();
    fake.answerOpenFile(() => Promise.reject('portal gone'));
    await expect(pickJavaExecutable()).resolves.toBeNull();
    expect(warn).toHaveBeenCalledWith('[hadrel] dialog failed', 'portal gone');
  });
});
