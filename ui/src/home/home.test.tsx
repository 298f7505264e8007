import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { DEMO_SYSTEM } from '../state/demoData';
import { renderWithContext } from '../testing/renderWithContext';
import { HomeView } from './HomeView';
import { LaunchBar } from './LaunchBar';

describe('HomeView', () => {
  it('shows the demo data', () => {
    renderWithContext(<HomeView />);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Привет, Player✦');
    const banner = screen.getByTestId('home-banner');
    expect(within(banner).getByText('Hadrel Survival')).toBeTruthy();
    expect(within(banner).getByText('Последний запуск: Сегодня, 14:08')).toBeTruthy();
    const system = screen.getByTestId('system-card');
    for (const text of ['java 21.0.4', '4 GB из 16 GB', '1280 × 720', 'SHA1 · включена', '9.3 GB']) {
      expect(within(system).getByText(text)).toBeTruthy();
    }
    expect(screen.getByText('3 доступно')).toBeTruthy();
  });

  it('without instances shows the empty banner and no rows; without Java the warning row', () => {
    renderWithContext(<HomeView />, { instances: [], system: { ...DEMO_SYSTEM, java: null } });
    const banner = screen.getByTestId('home-banner');
    expect(within(banner).getByText('Нет профиля')).toBeTruthy();
    expect(within(banner).getByText('Minecraft')).toBeTruthy();
    expect(within(banner).getByText('0 модов')).toBeTruthy();
    expect(within(banner).getByText('Последний запуск: никогда')).toBeTruthy();
    expect(screen.getByText('0 доступно')).toBeTruthy();
    const javaRow = screen.getByText('Не найдена').closest('[data-ok]');
    expect(javaRow?.getAttribute('data-ok')).toBe('false');
  });

  it('selects an instance from the list without launching it', () => {
    const { value } = renderWithContext(<HomeView />);
    fireEvent.click(screen.getByRole('button', { name: /Clean Creative/ }));
    expect(value.selectInstance).toHaveBeenCalledWith('clean-1194');
    expect(value.launch).not.toHaveBeenCalled();
  });

  it('renders outside texts as text, not markup', () => {
    const hostile = '<img src=x onerror="alert(1)">';
    const { container } = renderWithContext(<HomeView />, {
      instances: [{ id: 'x', name: hostile, version: '1.21', loader: hostile, modsCount: 0, path: hostile }],
    });
    expect(container.querySelector('img')).toBeNull();
    expect(screen.getAllByText(hostile).length).toBeGreaterThan(0);
  });
});

describe('LaunchBar', () => {
  it('idle: shows the version and memory, launches without an id', () => {
    const { value } = renderWithContext(<LaunchBar />);
    expect(screen.getByText('Minecraft 1.21.1 · 4 GB ОЗУ')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /ИГРАТЬ/ }));
    expect(value.launch).toHaveBeenCalledWith();
  });

  it('idle without an instance: empty version, still enabled', () => {
    renderWithContext(<LaunchBar />, { instances: [] });
    expect(screen.getByText('Minecraft · 4 GB ОЗУ').textContent).toBe('Minecraft  · 4 GB ОЗУ');
    expect((screen.getByRole('button', { name: /ИГРАТЬ/ }) as HTMLButtonElement).disabled).toBe(false);
  });

  // Only the phases that count bytes have the byte row; the others count steps, never bytes.
  it.each([
    [{ phase: 'prepare', file: 'version_manifest_v2.json', percent: 0, speedBps: 0, loaded: 0, total: 100 }, 'Подготовка', 'version_manifest_v2.json', '0%', null, null],
    [{ phase: 'manifest', file: '', percent: 40, speedBps: 0, loaded: 0, total: 1 }, 'Получение манифеста', 'подготовка…', '40%', null, null],
    [{ phase: 'start', file: 'java', percent: 98, speedBps: 0, loaded: 98, total: 100 }, 'Запуск JVM', 'java', '98%', null, null],
    [{ phase: 'download', file: 'client.jar', percent: 50, speedBps: 2048, loaded: 1024, total: 2048 }, 'Загрузка файлов', 'client.jar', '50%', '1.0 KB / 2.0 KB', '2.0 KB/s'],
    [{ phase: 'java', file: '', percent: 99.5, speedBps: 1536, loaded: 1048575, total: 186_000_000 }, 'java', 'подготовка…', '100%', '1024 KB / 177 MB', '1.5 KB/s'],
    [{ phase: 'assets', file: 'a', percent: 12.4, speedBps: 0, loaded: 0, total: 0 }, 'Проверка ассетов', 'a', '12%', '0 B / 0 B', '0 B/s'],
    [{ phase: 'modloader', file: 'net.minecraftforge:binarypatcher:1.1.1:fatjar', percent: 66.66667, speedBps: 0, loaded: 2, total: 3 }, 'Установка загрузчика', 'net.minecraftforge:binarypatcher:1.1.1:fatjar', '67%', null, null],
  ])('launching: %o', (progress, phase, file, percent, bytes, speed) => {
    const { value } = renderWithContext(<LaunchBar />, { isLaunching: true, progress });
    expect(screen.getByTestId('launch-phase').textContent).toBe(phase);
    expect(screen.getByTestId('launch-file').textContent).toBe(file);
    expect(screen.getByTestId('launch-percent').textContent).toBe(percent);
    expect(screen.queryByTestId('launch-bytes')?.textContent ?? null).toBe(bytes);
    expect(screen.queryByTestId('launch-speed')?.textContent ?? null).toBe(speed);
    fireEvent.click(screen.getByRole('button', { name: 'Отмена' }));
    expect(value.cancel).toHaveBeenCalled();
  });
});
