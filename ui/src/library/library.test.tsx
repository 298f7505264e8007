import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { DEMO_INSTANCES } from '../state/demoData';
import { renderWithContext } from '../testing/renderWithContext';
import { renderWithLauncher } from '../testing/renderWithLauncher';
import { LibraryView } from './LibraryView';

const createButton = () => screen.getByRole('button', { name: /Создать/ }) as HTMLButtonElement;
const nameField = () => screen.getByPlaceholderText('Мой мир') as HTMLInputElement;

describe('LibraryView create form', () => {
  it.each([
    ['made: the name field empties', true, ''],
    ['refused: the typed name stays to be mended', false, '  Мой мир  '],
  ])('stays disabled for blanks; sends the trimmed name and the held version; %s', async (_case, made, after) => {
    let finish!: (made: boolean) => void;
    const createInstance = vi.fn(() => new Promise<boolean>((resolve) => (finish = resolve)));
    renderWithContext(<LibraryView />, { createInstance });
    expect(createButton().disabled).toBe(true);
    fireEvent.change(nameField(), { target: { value: '   ' } });
    expect(createButton().disabled).toBe(true);
    fireEvent.change(nameField(), { target: { value: '  Мой мир  ' } });
    fireEvent.click(createButton());
    expect(createInstance).toHaveBeenCalledWith('Мой мир', '1.21.1');
    expect(createButton().disabled).toBe(true);
    await act(async () => finish(made));
    expect(nameField().value).toBe(after);
  });

  it('offers every version id and keeps the chosen one after a creation', async () => {
    const { value } = renderWithContext(<LibraryView />);
    const selector = screen.getByRole('combobox', { name: 'Версия Minecraft' }) as HTMLSelectElement;
    expect(Array.from(selector.options).map((option) => option.value)).toHaveLength(17);
    fireEvent.change(selector, { target: { value: '26.1' } });
    fireEvent.change(nameField(), { target: { value: 'World' } });
    fireEvent.click(createButton());
    await waitFor(() => expect(value.createInstance).toHaveBeenCalledWith('World', '26.1'));
    expect(selector.value).toBe('26.1');
  });
});

describe('LibraryView instance cards', () => {
  it('marks the selected card and adds a missing version as the last option', () => {
    const odd = { ...DEMO_INSTANCES[2], version: '1.19.4' };
    renderWithContext(<LibraryView />, { instances: [DEMO_INSTANCES[0], odd] });
    const [first, second] = screen.getAllByTestId('instance-card');
    expect(within(first).getByText('Выбран')).toBeTruthy();
    expect(within(first).getByRole('button', { name: 'Играть' })).toBeTruthy();
    expect(within(second).getByRole('button', { name: 'Выбрать и играть' })).toBeTruthy();
    const options = Array.from((within(second).getByRole('combobox') as HTMLSelectElement).options).map((o) => o.value);
    expect(options.at(-1)).toBe('1.19.4');
    expect(options).toHaveLength(18);
    expect(screen.getByText('2 шт.')).toBeTruthy();
  });

  it('changes a version, selects and launches; the trash button is disabled with its tooltip', () => {
    const { value } = renderWithContext(<LibraryView />);
    const card = screen.getAllByTestId('instance-card')[1];
    fireEvent.change(within(card).getByRole('combobox'), { target: { value: '1.21' } });
    expect(value.updateInstanceVersion).toHaveBeenCalledWith('vanilla-1204', '1.21');
    fireEvent.click(within(card).getByRole('button', { name: 'Выбрать и играть' }));
    expect(value.selectInstance).toHaveBeenCalledWith('vanilla-1204');
    expect(value.launch).toHaveBeenCalledWith('vanilla-1204');
    const trash = within(card).getByRole('button', { name: 'Удалить' });
    expect(trash.getAttribute('title')).toBe('Удаление появится в этапе 2');
    expect((trash as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(trash);
    expect(screen.getAllByTestId('instance-card')).toHaveLength(3);
  });

  it('"Выбрать и играть" during a launch selects the instance and starts nothing', async () => {
    const { launcher } = renderWithLauncher(<LibraryView />);
    await waitFor(() => expect(launcher.current).toBeTruthy());
    fireEvent.click(within(screen.getAllByTestId('instance-card')[0]).getByRole('button', { name: 'Играть' }));
    expect(launcher.current.isLaunching).toBe(true);
    fireEvent.click(within(screen.getAllByTestId('instance-card')[2]).getByRole('button', { name: 'Выбрать и играть' }));
    expect(launcher.current.selectedId).toBe('clean-1194');
    await launcher.current.cancel();
  });
});
