import { useCallback, useMemo, type Dispatch, type SetStateAction } from 'react';
import { invokeOr, invokeResult, isInShell } from '../bridge';
import type { AuthProfile, NewLogLine } from './types';
import type { ToastTone } from './useToast';

interface AccountDeps {
  profile: AuthProfile;
  accounts: AuthProfile[];
  setProfile: Dispatch<SetStateAction<AuthProfile>>;
  setAccounts: Dispatch<SetStateAction<AuthProfile[]>>;
  addLog(line: NewLogLine): void;
  notify(text: string, tone?: ToastTone): void;
}

// Each account command writes its own console line in the back end; the page writes one only in
// the demo, where there is no back end (a failed result past the error check is the demo's).
export function useAccountActions({ profile, accounts, setProfile, setAccounts, addLog, notify }: AccountDeps) {
  const setUsername = useCallback(
    async (username: string) => {
      const result = await invokeResult<AuthProfile>('set_username', { username });
      if (!result.ok && result.error !== 'demo') {
        notify(`Ошибка смены ника: ${result.error}`, 'error');
        return false;
      }
      const account = result.ok ? result.value : { ...profile, username };
      setProfile(account);
      setAccounts((list) => list.map((entry) => (entry.uuid === account.uuid ? account : entry)));
      notify(`Ник изменён: ${account.username}`);
      if (!result.ok) addLog({ level: 'INFO', source: 'auth', message: `Ник: ${account.username}` });
      return true;
    },
    [profile, setProfile, setAccounts, addLog, notify],
  );

  const addAccount = useCallback(
    async (username: string) => {
      const result = await invokeResult<AuthProfile>('add_account', { username });
      if (!result.ok && result.error !== 'demo') {
        notify(`Ошибка добавления: ${result.error}`, 'error');
        return false;
      }
      const account: AuthProfile = result.ok
        ? result.value
        : { username, uuid: `demo-${Date.now()}`, provider: 'local', premium: false };
      setAccounts((list) => [...list, account]);
      setProfile(account);
      notify(`Аккаунт «${account.username}» добавлен`);
      if (!result.ok) addLog({ level: 'INFO', source: 'auth', message: `Добавлен аккаунт: ${account.username}` });
      return true;
    },
    [setProfile, setAccounts, addLog, notify],
  );

  const selectAccount = useCallback(
    async (uuid: string) => {
      const result = await invokeResult<AuthProfile>('select_account', { uuid });
      if (!result.ok && result.error !== 'demo') {
        notify(`Ошибка переключения: ${result.error}`, 'error');
        return;
      }
      const account = result.ok ? result.value : accounts.find((entry) => entry.uuid === uuid);
      if (!account) return;
      setProfile(account);
      notify(`Аккаунт: ${account.username}`);
      if (!result.ok) addLog({ level: 'INFO', source: 'auth', message: `Выбран аккаунт: ${account.username}` });
    },
    [accounts, setProfile, addLog, notify],
  );

  const removeAccount = useCallback(
    async (uuid: string) => {
      if (accounts.length <= 1) {
        notify('Нельзя удалить последний аккаунт', 'error');
        return;
      }
      const wasActive = profile.uuid === uuid;
      const result = await invokeResult<AuthProfile[]>('remove_account', { uuid });
      if (!result.ok && result.error !== 'demo') {
        notify(`Ошибка удаления: ${result.error}`, 'error');
        return;
      }
      const remaining = result.ok ? result.value : accounts.filter((entry) => entry.uuid !== uuid);
      setAccounts(remaining);
      if (wasActive) {
        const next = isInShell() ? await invokeOr<AuthProfile>('get_profile', {}, remaining[0]) : remaining[0];
        if (next) {
          setProfile(next);
          notify(`Аккаунт удалён · активный: ${next.username}`);
        } else {
          notify('Аккаунт удалён');
        }
      } else {
        notify('Аккаунт удалён');
      }
      if (!result.ok) addLog({ level: 'WARN', source: 'auth', message: 'Аккаунт удалён' });
    },
    [profile, accounts, setProfile, setAccounts, addLog, notify],
  );

  return useMemo(
    () => ({ setUsername, addAccount, selectAccount, removeAccount }),
    [setUsername, addAccount, selectAccount, removeAccount],
  );
}
