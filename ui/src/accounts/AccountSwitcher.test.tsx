import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { DEMO_ACCOUNTS } from '../state/demoData';
import { deferred, installFakeBridge, startupHandlers } from '../testing/fakeBridge';
import { renderWithContext } from '../testing/renderWithContext';
import { renderWithLauncher } from '../testing/renderWithLauncher';
import { AccountSwitcher } from './AccountSwitcher';

const card = () => screen.getByRole('button', { name: 'Аккаунт' });
const field = () => screen.getByPlaceholderText('Player') as HTMLInputElement;

const many = (n: number) =>
  Array.from({ length: n }, (_, i) => ({ username: `User${i}`, uuid: `u-${i}`, provider: 'local', premium: false }));

describe('AccountSwitcher card and popover', () => {
  it.each([
    [1, 'Локальный профиль', 0],
    [2, '2 аккаунта', 2],
    [5, '5 аккаунтов', 5],
    [21, '21 аккаунт', 21],
  ])('%d account(s): "%s" and %d remove buttons', (count, caption, removeButtons) => {
    const accounts = many(count);
    renderWithContext(<AccountSwitcher />, { accounts, profile: accounts[0] });
    expect(screen.getByText(caption)).toBeTruthy();
    fireEvent.click(card());
    expect(screen.queryAllByRole('button', { name: 'Удалить аккаунт' })).toHaveLength(removeButtons);
  });

  it('selects (closing the popover), removes (keeping it open) and closes on an outside press', () => {
    const { value } = renderWithContext(<AccountSwitcher />);
    fireEvent.click(card());
    fireEvent.click(screen.getAllByRole('button', { name: 'Удалить аккаунт' })[0]);
    expect(value.removeAccount).toHaveBeenCalledWith(DEMO_ACCOUNTS[0].uuid);
    expect(screen.getByRole('dialog', { name: 'Аккаунты' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Steve/ }));
    expect(value.selectAccount).toHaveBeenCalledWith(DEMO_ACCOUNTS[1].uuid);
    expect(screen.queryByRole('dialog', { name: 'Аккаунты' })).toBeNull();
    fireEvent.click(card());
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('dialog', { name: 'Аккаунты' })).toBeNull();
  });
});

describe('NicknameDialog', () => {
  it('opens empty to add and prefilled to rename; limits the field to 16 characters', () => {
    renderWithContext(<AccountSwitcher />);
    fireEvent.click(card());
    fireEvent.click(screen.getByRole('button', { name: /Добавить ник/ }));
    expect(screen.getByRole('dialog', { name: 'Добавить аккаунт' })).toBeTruthy();
    expect(field().value).toBe('');
    expect(document.activeElement).toBe(field());
    expect(field().maxLength).toBe(16);
    fireEvent.click(screen.getByRole('button', { name: 'Отмена' }));
    fireEvent.click(card());
    fireEvent.click(screen.getByRole('button', { name: 'Изменить ник активного аккаунта' }));
    expect(screen.getByRole('dialog', { name: 'Смена ника' })).toBeTruthy();
    expect(field().value).toBe('Player');
  });

  it('disables the button for a short trimmed name but Enter still sends the text as typed', async () => {
    const addAccount = vi.fn(async () => false);
    renderWithContext(<AccountSwitcher />, { addAccount });
    fireEvent.click(card());
    fireEvent.click(screen.getByRole('button', { name: /Добавить ник/ }));
    fireEvent.change(field(), { target: { value: ' ab ' } });
    expect((screen.getByRole('button', { name: /^Добавить$/ }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(field(), { key: 'Enter' });
    await waitFor(() => expect(addAccount).toHaveBeenCalledWith(' ab '));
    expect(screen.getByRole('dialog', { name: 'Добавить аккаунт' })).toBeTruthy();
    expect(field().value).toBe(' ab ');
  });

  it('sends one request however often Enter is pressed while it is in flight', async () => {
    const answer = deferred<unknown>();
    const fake = installFakeBridge({ ...startupHandlers(), add_account: () => answer.promise });
    renderWithLauncher(<AccountSwitcher />);
    await waitFor(() => expect(fake.callsOf('list_accounts')).toHaveLength(1));
    fireEvent.click(card());
    fireEvent.click(screen.getByRole('button', { name: /Добавить ник/ }));
    fireEvent.change(field(), { target: { value: 'Alex' } });
    fireEvent.keyDown(field(), { key: 'Enter' });
    fireEvent.keyDown(field(), { key: 'Enter' });
    fireEvent.click(screen.getByRole('button', { name: /^Добавить$/ }));
    await act(async () => answer.resolve({ username: 'Alex', uuid: 'a-1', provider: 'local', premium: false }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Добавить аккаунт' })).toBeNull());
    expect(fake.callsOf('add_account')).toHaveLength(1);
    expect(screen.getByTestId('active-username').textContent).toBe('Alex');
  });

  it('closes on the overlay but not on a press inside the panel', () => {
    renderWithContext(<AccountSwitcher />);
    fireEvent.click(card());
    fireEvent.click(screen.getByRole('button', { name: /Добавить ник/ }));
    fireEvent.mouseDown(screen.getByRole('dialog', { name: 'Добавить аккаунт' }));
    expect(screen.getByRole('dialog', { name: 'Добавить аккаунт' })).toBeTruthy();
    fireEvent.mouseDown(screen.getByTestId('nickname-overlay'));
    expect(screen.queryByRole('dialog', { name: 'Добавить аккаунт' })).toBeNull();
  });

  it('keeps Tab and Shift+Tab inside, closes on Escape and gives the focus back to the account card', () => {
    renderWithContext(<AccountSwitcher />);
    fireEvent.click(card());
    fireEvent.click(screen.getByRole('button', { name: 'Изменить ник активного аккаунта' }));
    const dialog = screen.getByRole('dialog', { name: 'Смена ника' });
    const tab = (shiftKey = false) => {
      fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Tab', shiftKey });
      return document.activeElement;
    };
    const named = (e: Element | null) => (e?.tagName === 'INPUT' ? 'field' : (e?.getAttribute('aria-label') ?? e?.textContent));
    // Close, field, Отмена, Сохранить (enabled: "Player" is a valid name), then round again.
    const forward = [tab(), tab(), tab(), tab(), tab()].map(named);
    expect(forward).toEqual(['Отмена', 'Сохранить', 'Закрыть', 'field', 'Отмена']);
    expect(dialog.contains(document.activeElement)).toBe(true);
    const backward = [tab(true), tab(true), tab(true)].map(named);
    expect(backward).toEqual(['field', 'Закрыть', 'Сохранить']);
    // With the save button disabled Tab passes it by.
    fireEvent.change(field(), { target: { value: 'ab' } });
    field().focus();
    expect(tab()).toBe(screen.getByRole('button', { name: 'Отмена' }));
    expect(tab()).toBe(screen.getByRole('button', { name: 'Закрыть' }));

    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: 'Смена ника' })).toBeNull();
    expect(document.activeElement).toBe(card());
  });
});
