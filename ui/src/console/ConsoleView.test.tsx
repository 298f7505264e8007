import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Sidebar } from '../frame/Sidebar';
import { SEED_LOGS } from '../state/demoData';
import type { LogLine } from '../state/types';
import { renderWithContext } from '../testing/renderWithContext';
import { installFakeBridge, startupHandlers } from '../testing/fakeBridge';
import { renderWithLauncher } from '../testing/renderWithLauncher';
import { ConsoleView } from './ConsoleView';
import { MESSAGE_SHOWN_CHARS, messageStart } from './LogRow';

const errorLines: LogLine[] = [
  { timestamp: '10:00:01', level: 'ERROR', source: 'launcher', message: 'первая', id: 'log-1' },
  { timestamp: '10:00:02', level: 'INFO', source: 'auth', message: 'между', id: 'log-2' },
  { timestamp: '10:00:03', level: 'ERROR', source: 'game', message: 'вторая', id: 'log-3' },
];

function mockClipboard(writeText: (text: string) => Promise<void>) {
  Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText } });
}

afterEach(() => {
  Reflect.deleteProperty(navigator, 'clipboard');
});

describe('ConsoleView', () => {
  it('filters by level while the header counts every line', () => {
    renderWithContext(<ConsoleView />, { logs: [...SEED_LOGS] });
    expect(screen.getByTestId('log-count').textContent).toBe('7 строк');
    fireEvent.click(screen.getByRole('button', { name: 'ERROR' }));
    expect(screen.getByText('Нет записей для выбранного фильтра')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'WARN' }));
    expect(screen.getAllByTestId('log-row')).toHaveLength(1);
    expect(screen.getByTestId('log-count').textContent).toBe('7 строк');
  });

  it('copies the shown lines in order, one per line', async () => {
    const writeText = vi.fn(async () => {});
    mockClipboard(writeText);
    renderWithContext(<ConsoleView />, { logs: errorLines });
    fireEvent.click(screen.getByRole('button', { name: 'ERROR' }));
    fireEvent.click(screen.getByRole('button', { name: /Копировать/ }));
    await screen.findByRole('button', { name: /Скопировано/ });
    expect(writeText).toHaveBeenCalledWith('[10:00:01] [ERROR] [launcher] первая\n[10:00:03] [ERROR] [game] вторая');
  });

  it('falls back to the copy command and confirms for 1800 ms', async () => {
    mockClipboard(() => Promise.reject(new Error('denied')));
    const execCommand = vi.fn(() => true);
    Object.defineProperty(document, 'execCommand', { configurable: true, value: execCommand });
    renderWithContext(<ConsoleView />, { logs: errorLines });
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      fireEvent.click(screen.getByRole('button', { name: /Копировать/ }));
      await screen.findByRole('button', { name: /Скопировано/ });
      expect(execCommand).toHaveBeenCalledWith('copy');
      expect(document.querySelector('textarea')).toBeNull();
      act(() => vi.advanceTimersByTime(1800));
      expect(screen.getByRole('button', { name: /Копировать/ })).toBeTruthy();
    } finally {
      vi.useRealTimers();
      Reflect.deleteProperty(document, 'execCommand');
    }
  });

  it('follows new lines while autoscroll is on, and jumps to the bottom when it is switched back on', () => {
    const { rerenderWith } = renderWithContext(<ConsoleView />, { logs: [...SEED_LOGS] });
    const area = screen.getByTestId('log-area');
    Object.defineProperty(area, 'scrollHeight', { configurable: true, get: () => 5000 });
    rerenderWith({ logs: [...SEED_LOGS.slice(1), { ...SEED_LOGS[0], id: 'log-1' }] });
    expect(area.scrollTop).toBe(5000);
    fireEvent.click(screen.getByRole('button', { name: /Автопрокрутка/ }));
    area.scrollTop = 10;
    rerenderWith({ logs: [...SEED_LOGS, { ...SEED_LOGS[0], id: 'log-2' }] });
    expect(area.scrollTop).toBe(10);
    fireEvent.click(screen.getByRole('button', { name: /Автопрокрутка/ }));
    expect(area.scrollTop).toBe(5000);
  });

  it('shows game output as text and clears the buffer with the sidebar error badge', async () => {
    const { launcher } = renderWithLauncher(
      <>
        <Sidebar view="console" onSelect={() => {}} />
        <ConsoleView />
      </>,
    );
    expect(screen.queryByTestId('error-count')).toBeNull();
    const hostile = '<b>bold</b><img src=x onerror=alert(1)>';
    act(() => launcher.current.addLog({ level: 'ERROR', source: 'minecraft', message: hostile }));
    expect(screen.getByText(hostile)).toBeTruthy();
    expect(screen.getByTestId('log-area').querySelector('img, b')).toBeNull();
    expect(screen.getByTestId('error-count').textContent).toBe('1');
    fireEvent.click(screen.getByRole('button', { name: /Очистить/ }));
    await waitFor(() => expect(screen.queryByTestId('error-count')).toBeNull());
    expect(screen.getByText('Нет записей для выбранного фильтра')).toBeTruthy();
  });

  it('shows the start of each megabyte line, and the whole on demand or as a copy', async () => {
    const writeText = vi.fn(async (_text: string) => {});
    mockClipboard(writeText);
    const fake = installFakeBridge(startupHandlers());
    renderWithLauncher(<ConsoleView />);
    await waitFor(() => expect(fake.listenerCount('game-log')).toBe(1));
    // A full buffer of 1 MiB pieces from the game, each held whole.
    const filler = 'x'.repeat(1024 * 1024 - 12);
    const message = (n: number) => `line ${String(n).padStart(6, '0')} ${filler}`;
    act(() => {
      for (let n = 0; n < 500; n += 1) fake.emit('game-log', { timestamp: '10:00:00', level: 'INFO', source: 'minecraft', message: message(n) });
    });
    const shown = screen.getAllByTestId('log-message');
    expect(shown).toHaveLength(500);
    expect(shown.every((e) => e.textContent?.length === MESSAGE_SHOWN_CHARS)).toBe(true);
    expect(shown[0].textContent).toBe(message(0).slice(0, MESSAGE_SHOWN_CHARS));
    expect(screen.getAllByTestId('log-message-cut')[0].textContent).toContain('ещё 1\u00a0046\u00a0576 символов');

    const last = screen.getAllByTestId('log-row')[499];
    fireEvent.click(within(last).getByRole('button', { name: 'Показать целиком' }));
    expect(within(last).getByTestId('log-message').textContent).toBe(message(499));
    fireEvent.click(within(last).getByRole('button', { name: 'Свернуть строку' }));
    expect(within(last).getByTestId('log-message').textContent).toHaveLength(MESSAGE_SHOWN_CHARS);

    fireEvent.click(within(last).getByRole('button', { name: /Копировать строку/ }));
    await within(last).findByRole('button', { name: /Скопировано/ });
    expect(writeText).toHaveBeenCalledTimes(1);
    expect(writeText.mock.calls[0][0] === `[10:00:00] [INFO] [minecraft] ${message(499)}`).toBe(true);
  });

  it('cuts a long message at a character boundary', () => {
    const pair = '\u{1F600}'; // two UTF-16 units
    const cases: [string, string][] = [
      ['short', 'short'],
      ['a'.repeat(MESSAGE_SHOWN_CHARS), 'a'.repeat(MESSAGE_SHOWN_CHARS)],
      ['a'.repeat(MESSAGE_SHOWN_CHARS + 1), 'a'.repeat(MESSAGE_SHOWN_CHARS)],
      ['a'.repeat(MESSAGE_SHOWN_CHARS - 1) + pair.repeat(2), 'a'.repeat(MESSAGE_SHOWN_CHARS - 1)],
      ['a'.repeat(MESSAGE_SHOWN_CHARS - 2) + pair.repeat(2), 'a'.repeat(MESSAGE_SHOWN_CHARS - 2) + pair],
    ];
    for (const [message, start] of cases) expect(messageStart(message)).toBe(start);
  });
});
