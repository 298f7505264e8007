import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Sidebar } from '../frame/Sidebar';
import { SEED_LOGS } from '../state/demoData';
import type { LogLine } from '../state/types';
import { renderWithContext } from '../testing/renderWithContext';
import { renderWithLauncher } from '../testing/renderWithLauncher';
import { ConsoleView } from './ConsoleView';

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
});
