import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { DEFAULT_SETTINGS, DEMO_SYSTEM } from '../state/demoData';
import { installFakeBridge, startupHandlers } from '../testing/fakeBridge';
import { renderWithContext } from '../testing/renderWithContext';
import { renderWithLauncher } from '../testing/renderWithLauncher';
import { SettingsView } from './SettingsView';

const section = (name: string) => screen.getByRole('region', { name });
const pathField = () => screen.getByRole('textbox', { name: 'Путь к java.exe' }) as HTMLInputElement;

describe('SettingsView in demo mode', () => {
  it('shows the demo figures', () => {
    renderWithLauncher(<SettingsView />);
    const memory = section('Оперативная память');
    expect(within(memory).getByTestId('memory-value').textContent).toBe('4 GB');
    expect(within(memory).getByText('из 16 GB доступных')).toBeTruthy();
    expect(within(memory).getByText('Рекомендуется: 5.5 GB')).toBeTruthy();
    expect(within(memory).getByTestId('memory-labels').textContent).toBe('1 GB8 GB16 GB');
    expect(within(memory).getByText(/^Сейчас свободно 9\.3 GB\./)).toBeTruthy();
    const java = section('Java');
    expect(within(java).getByText('JDK 21')).toBeTruthy();
    expect(pathField().disabled).toBe(true);
    expect(pathField().value).toBe(DEMO_SYSTEM.java?.path);
    expect(within(java).getByTestId('java-status').textContent).toBe('Обнаружено: java 21.0.4');
  });

  it('switches Java modes: manual keeps the typed path, automatic clears it, Обзор stores the sample path', async () => {
    renderWithLauncher(<SettingsView />);
    fireEvent.click(screen.getByRole('radio', { name: /Указать путь/ }));
    expect(pathField().disabled).toBe(false);
    expect(pathField().value).toBe('');
    fireEvent.change(pathField(), { target: { value: 'D:\\jdk\\bin\\java.exe' } });
    fireEvent.click(screen.getByRole('radio', { name: /Автоматически/ }));
    fireEvent.click(screen.getByRole('radio', { name: /Указать путь/ }));
    expect(pathField().value).toBe('');
    fireEvent.click(screen.getByRole('button', { name: /Обзор/ }));
    await waitFor(() => expect(pathField().value).toBe('C:\\Program Files\\Java\\jdk-21\\bin\\java.exe'));
  });

  it('edits the window size: an empty field holds 0; a preset lights up only on its exact size', () => {
    const { launcher } = renderWithLauncher(<SettingsView />);
    const win = section('Окно игры');
    const preset = (label: string) => within(win).getByRole('button', { name: label });
    expect(preset('720p').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(preset('1080p'));
    expect(launcher.current.settings).toMatchObject({ windowWidth: 1920, windowHeight: 1080 });
    expect(preset('1080p').getAttribute('aria-pressed')).toBe('true');
    const [width] = within(win).getAllByRole('spinbutton');
    fireEvent.change(width, { target: { value: '' } });
    expect(launcher.current.settings.windowWidth).toBe(0);
    expect(preset('1080p').getAttribute('aria-pressed')).toBe('false');
  });

  it('applies the recommendation and repeats the launcher toast in its header', async () => {
    const { launcher } = renderWithLauncher(<SettingsView />);
    fireEvent.click(screen.getByRole('button', { name: 'Рекомендуется: 5.5 GB' }));
    expect(launcher.current.settings.memoryMb).toBe(5632);
    act(() => launcher.current.notify('Аккаунт: Steve'));
    expect(screen.getByTestId('settings-toast').textContent).toBe(' Аккаунт: Steve');
  });

  it('shows the access token only in its masked field', () => {
    const { container } = renderWithContext(<SettingsView />, {
      settings: { ...DEFAULT_SETTINGS, accessToken: 'secret-token-42' },
    });
    const token = screen.getByLabelText('Access token') as HTMLInputElement;
    expect(token.type).toBe('password');
    expect(token.value).toBe('secret-token-42');
    expect(container.textContent).not.toContain('secret-token-42');
  });
});

describe('SettingsView Java status and download', () => {
  it('without Java shows JDK 17, an empty disabled field and the fallback line', () => {
    renderWithContext(<SettingsView />, { system: { ...DEMO_SYSTEM, java: null } });
    expect(screen.getByText('JDK 17')).toBeTruthy();
    expect(pathField().value).toBe('');
    expect(pathField().disabled).toBe(true);
    expect(screen.getByText('Java не найдена — launcher скачает её сам при запуске')).toBeTruthy();
  });

  it('downloads Java in the shell: spinner while waiting, a failure toasts and reads nothing again', async () => {
    let fail!: () => void;
    const fake = installFakeBridge({
      ...startupHandlers(),
      download_java: () => new Promise((_resolve, reject) => (fail = () => reject({ code: 'NETWORK_ERROR', message: 'error sending request' }))),
    });
    const { launcher } = renderWithLauncher(<SettingsView />);
    await waitFor(() => expect(fake.callsOf('get_system_info')).toHaveLength(1));
    fireEvent.click(screen.getByRole('button', { name: /Скачать Java 21/ }));
    const busy = await screen.findByRole('button', { name: /Загрузка Java…/ });
    expect((busy as HTMLButtonElement).disabled).toBe(true);
    await act(async () => fail());
    await waitFor(() => expect(launcher.current.toast).toBe('Ошибка загрузки Java: error sending request'));
    expect(fake.callsOf('get_system_info')).toHaveLength(1);
    expect(screen.getByRole('button', { name: /Скачать Java 21/ })).toBeTruthy();
  });

  it('after a successful download toasts and reads the system facts again', async () => {
    const fake = installFakeBridge({ ...startupHandlers(), download_java: () => ({ path: '/j', version: '21', major: 21 }) });
    const { launcher } = renderWithLauncher(<SettingsView />);
    await waitFor(() => expect(fake.callsOf('get_system_info')).toHaveLength(1));
    fireEvent.click(screen.getByRole('button', { name: /Скачать Java 21/ }));
    await waitFor(() => expect(fake.callsOf('get_system_info')).toHaveLength(2));
    expect(launcher.current.toast).toBe('Java 21 установлена в папку лаунчера');
  });

  it('saves through the launcher action', () => {
    const { value } = renderWithContext(<SettingsView />);
    fireEvent.click(screen.getByRole('button', { name: /Сохранить настройки/ }));
    expect(value.saveSettings).toHaveBeenCalled();
  });
});
