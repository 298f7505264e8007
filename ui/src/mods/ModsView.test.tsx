import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DEMO_INSTANCES } from '../state/demoData';
import { deferred, installFakeBridge, launcherError, startupHandlers, type Handler } from '../testing/fakeBridge';
import { renderWithContext } from '../testing/renderWithContext';
import { renderWithLauncher } from '../testing/renderWithLauncher';
import { DEMO_CATALOGUE } from './demoCatalogue';
import { ModsView } from './ModsView';
import type { SearchResult } from './types';

const titles = () => screen.queryAllByTestId('mod-title').map((title) => title.textContent);
const page = (ids: string[], total: number): SearchResult => ({
  hits: ids.map((id) => ({ ...DEMO_CATALOGUE[0], projectId: id, title: `T-${id}` })),
  total,
});

/** Stands in for the browser's observer; a test reports the sentinel in reach itself. */
class FakeObserver {
  static all: FakeObserver[] = [];
  disconnected = false;
  target: Element | null = null;
  constructor(
    readonly callback: (entries: { isIntersecting: boolean }[]) => void,
    readonly options: IntersectionObserverInit,
  ) {
    FakeObserver.all.push(this);
  }
  observe(target: Element) {
    this.target = target;
  }
  disconnect() {
    this.disconnected = true;
  }
  static reach() {
    const live = FakeObserver.all.filter((observer) => !observer.disconnected);
    live.at(-1)?.callback([{ isIntersecting: true }]);
    return live.at(-1);
  }
}

afterEach(() => {
  FakeObserver.all = [];
  vi.unstubAllGlobals();
});

async function inShell(handlers: Record<string, Handler>) {
  const fake = installFakeBridge({
    ...startupHandlers(),
    list_mods: () => [],
    get_modloader: () => null,
    ...handlers,
  });
  const view = renderWithLauncher(<ModsView />);
  await waitFor(() => expect(fake.callsOf('list_versions')).toHaveLength(1));
  return { fake, ...view };
}

describe('ModsView in demo mode', () => {
  it('loads the first demo page and installs a hit under its local file name', async () => {
    const { launcher } = renderWithLauncher(<ModsView />);
    await waitFor(() => expect(screen.getAllByTestId('mod-hit')).toHaveLength(12));
    expect(screen.getByText('Профиль «Hadrel Survival» · Minecraft 1.21.1 · Modrinth API v2')).toBeTruthy();
    expect(screen.getByTestId('hit-count').textContent).toBe('12 / 24');
    expect(screen.getAllByTestId('mod-placeholder-icon')).toHaveLength(12);
    fireEvent.click(screen.getByRole('button', { name: 'Forge' }));
    await waitFor(() => expect(screen.getAllByTestId('mod-hit')).toHaveLength(12));
    fireEvent.click(within(screen.getAllByTestId('mod-hit')[0]).getByRole('button', { name: /Скачать/ }));
    await waitFor(() => expect(launcher.current.toast).toBe('Установлен: sodium-1.21.1-forge.jar'));
    expect(launcher.current.logs.at(-1)).toMatchObject({ source: 'modrinth', message: 'Установлен мод Sodium → sodium-1.21.1-forge.jar' });
    expect(screen.getByText('В этом профиле пока нет модов')).toBeTruthy();
  });

  it('search tab: nothing is asked for an empty or blank field; a search keeps matching titles', async () => {
    renderWithLauncher(<ModsView />);
    fireEvent.click(screen.getByRole('tab', { name: 'Поиск' }));
    expect(await screen.findByText('Введите запрос и нажмите кнопку поиска')).toBeTruthy();
    const search = screen.getByRole('button', { name: 'Искать' }) as HTMLButtonElement;
    expect(search.disabled).toBe(true);
    const field = screen.getByRole('textbox', { name: 'Найти мод' });
    fireEvent.change(field, { target: { value: '   ' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(screen.queryAllByTestId('mod-hit')).toHaveLength(0);
    fireEvent.change(field, { target: { value: 'api' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    await waitFor(() => expect(titles()).toEqual(['Fabric API', 'Cloth Config API', 'Architectury API']));
    fireEvent.change(field, { target: { value: 'sodium' } });
    expect(titles()).toHaveLength(3);
    expect(screen.getByText('Все моды загружены')).toBeTruthy();
  });

  it('installs a loader locally and removes it again', async () => {
    const { launcher } = renderWithLauncher(<ModsView />);
    fireEvent.click(screen.getByRole('button', { name: 'Установить NeoForge' }));
    await waitFor(() => expect(screen.getByTestId('loader-state').textContent).toBe('NeoForge latest'));
    expect(launcher.current.toast).toBe('Установлен neoforge latest');
    expect(screen.getByText(/^Модлоадер установлен\./)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Удалить загрузчик' }));
    await waitFor(() => expect(screen.getByTestId('loader-state').textContent).toBe('Vanilla — моды не загружаются'));
    expect(launcher.current.toast).toBe('Загрузчик удалён — профиль снова vanilla');
  });

  it('names the instance folder by the last part of its path, not by its id', () => {
    const instance = { ...DEMO_INSTANCES[0], id: 'hadrel-survival', path: '/data/com.hadrel.launcher/instances/Hadrel Survival' };
    renderWithContext(<ModsView />, { instances: [instance] });
    expect(screen.getByText('instances/Hadrel Survival/mods')).toBeTruthy();
    expect(screen.getByText(/нажмите «Скачать»/)).toBeTruthy(); // the catalogue button's own label
  });

  it('without an instance: version 1.21.1, empty name, and the instance buttons do nothing', async () => {
    // In the shell every install asks the back end first, and a click's ask is made before the
    // click returns: no ask right after the clicks means nothing more can follow them.
    const fake = installFakeBridge({
      modrinth_search: () => page(['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'], 24),
      install_modloader: () => ({ loader: 'fabric', version: '0.16.9', profileId: 'fabric-loader-0.16.9-1.21.1' }),
      modrinth_install: () => ({ filename: 'a.jar', size: 1 }),
    });
    const { value } = renderWithContext(<ModsView />, { instances: [] });
    expect(screen.getByText('Профиль «» · Minecraft 1.21.1 · Modrinth API v2')).toBeTruthy();
    expect(screen.getByText('instances//mods')).toBeTruthy();
    await waitFor(() => expect(screen.getAllByTestId('mod-hit')).toHaveLength(12));
    fireEvent.click(screen.getByRole('button', { name: 'Установить Fabric' }));
    fireEvent.click(within(screen.getAllByTestId('mod-hit')[0]).getByRole('button', { name: /Скачать/ }));
    expect(fake.callsOf('install_modloader')).toEqual([]);
    expect(fake.callsOf('modrinth_install')).toEqual([]);
    expect(value.notify).not.toHaveBeenCalled();
    expect(screen.getByTestId('loader-state').textContent).toBe('Vanilla — моды не загружаются');
  });
});

describe('ModsView inside the shell', () => {
  it('asks with the tab index and loader, and drops the answer of a tab left behind', async () => {
    const answers: Array<{ args: Record<string, unknown>; reply: ReturnType<typeof deferred<SearchResult>> }> = [];
    const { fake } = await inShell({
      modrinth_search: (args) => {
        const reply = deferred<SearchResult>();
        answers.push({ args, reply });
        return reply.promise;
      },
    });
    await waitFor(() => expect(answers.length).toBeGreaterThan(0));
    expect(answers.at(-1)?.args).toEqual({
      query: null,
      gameVersion: '1.21.1',
      loader: 'fabric',
      index: 'follows',
      offset: 0,
      limit: 12,
    });
    const popular = answers.at(-1)!;
    fireEvent.click(screen.getByRole('tab', { name: 'Новые' }));
    await waitFor(() => expect(answers.at(-1)?.args.index).toBe('newest'));
    await act(async () => answers.at(-1)!.reply.resolve(page(['n1'], 1)));
    await act(async () => popular.reply.resolve(page(['p1', 'p2'], 2)));
    expect(titles()).toEqual(['T-n1']);
    expect(fake.callsOf('list_mods')[0].args).toEqual({ instanceId: 'hadrel-121' });
  });

  it('a failed first page: the catalogue says why it is empty, the error box holds the long text', async () => {
    const failure = `error sending request for url (https://api.modrinth.com/v2/search?${'facets=x&'.repeat(40)})`;
    await inShell({ modrinth_search: () => launcherError('NETWORK_ERROR', failure) });
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe(failure));
    expect(screen.getByRole('alert').className).toContain('[overflow-wrap:anywhere]');
    // The box the empty catalogue points to leads the left section, above the loader card.
    expect(screen.getByRole('alert').compareDocumentPosition(screen.getByTestId('loader-card'))).toBe(
      Node.DOCUMENT_POSITION_FOLLOWING,
    );
    expect(screen.getByTestId('catalogue-failed').textContent).toBe('Каталог пуст: запрос не удался — причина в красной рамке слева');
  });

  it('merges next pages without duplicates and shows a failed page in the error box', async () => {
    vi.stubGlobal('IntersectionObserver', FakeObserver);
    const failure = 'HTTP status server error (502 Bad Gateway) for url (https://api.modrinth.com/v2/search)';
    const byOffset: Record<number, () => unknown> = {
      0: () => page(['a', 'b'], 5),
      2: () => page(['b', 'c'], 5),
      3: () => launcherError('NETWORK_ERROR', failure),
    };
    const { fake } = await inShell({ modrinth_search: (args) => byOffset[args.offset as number]() });
    await waitFor(() => expect(titles()).toEqual(['T-a', 'T-b']));
    const first = FakeObserver.reach();
    expect(first?.target).toBe(screen.getByTestId('mod-sentinel'));
    expect(first?.options).toEqual({ root: screen.getByTestId('mod-results'), rootMargin: '220px' });
    await waitFor(() => expect(titles()).toEqual(['T-a', 'T-b', 'T-c']));
    expect(screen.getByTestId('hit-count').textContent).toBe('3 / 5');
    act(() => void FakeObserver.reach());
    expect((await screen.findByRole('alert')).textContent).toBe(failure);
    expect(titles()).toEqual(['T-a', 'T-b', 'T-c']);
    expect(fake.callsOf('modrinth_search').map((call) => call.args.offset).slice(-2)).toEqual([2, 3]);
  });

  it('reports a failed mod install in the error box and a toast; a failed loader install only toasts and logs', async () => {
    const { launcher } = await inShell({
      modrinth_search: () => page(['a'], 1),
      modrinth_install: () => launcherError('NO_COMPATIBLE_VERSION', 'Нет версии мода для Minecraft 1.21.1 / fabric'),
      install_modloader: () => launcherError('NETWORK_ERROR', 'error sending request'),
    });
    await waitFor(() => expect(titles()).toEqual(['T-a']));
    fireEvent.click(within(screen.getAllByTestId('mod-hit')[0]).getByRole('button', { name: /Скачать/ }));
    expect((await screen.findByRole('alert')).textContent).toBe('Нет версии мода для Minecraft 1.21.1 / fabric');
    expect(launcher.current.toast).toBe('Ошибка установки: Нет версии мода для Minecraft 1.21.1 / fabric');
    fireEvent.click(screen.getByRole('button', { name: 'Установить Forge' }));
    await waitFor(() => expect(launcher.current.toast).toBe('Ошибка установки загрузчика: error sending request'));
    expect(launcher.current.logs.at(-1)).toMatchObject({ level: 'ERROR', source: 'modloader', message: 'error sending request' });
    expect(screen.getByTestId('loader-state').textContent).toBe('Vanilla — моды не загружаются');
  });

  it('lists installed mods, deletes one (the back end logs it), and names an unknown loader as sent', async () => {
    let files = [{ filename: 'sodium.jar', size: 1536 }];
    const { fake, launcher } = await inShell({
      modrinth_search: () => page([], 0),
      list_mods: () => files,
      get_modloader: () => ({ loader: 'quilt', version: '0.26', profileId: 'q' }),
      delete_mod: () => {
        files = [];
        return null;
      },
    });
    expect(await screen.findByText('sodium.jar')).toBeTruthy();
    expect(screen.getByText('1.5 KB · установлен в профиль')).toBeTruthy();
    expect(screen.getByTestId('loader-state').textContent).toBe('quilt 0.26');
    expect(screen.getByText('Ничего не найдено для этой версии и загрузчика')).toBeTruthy();
    expect(screen.queryByTestId('mod-sentinel')).toBeNull();
    expect(screen.queryByText('Все моды загружены')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Удалить мод' }));
    await waitFor(() => expect(screen.getByText('В этом профиле пока нет модов')).toBeTruthy());
    expect(fake.callsOf('delete_mod')[0].args).toEqual({ instanceId: DEMO_INSTANCES[0].id, filename: 'sodium.jar' });
    expect(launcher.current.logs.some((line) => line.message.includes('sodium.jar'))).toBe(false);
  });
});
