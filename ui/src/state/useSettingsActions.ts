import { useCallback, useMemo, type Dispatch, type SetStateAction } from 'react';
import { invokeResult } from '../bridge';
import type { NewLogLine, Settings } from './types';
import type { ToastTone } from './useToast';

interface SettingsDeps {
  settings: Settings;
  setSettings: Dispatch<SetStateAction<Settings>>;
  addLog(line: NewLogLine): void;
  notify(text: string, tone?: ToastTone): void;
}

export function useSettingsActions({ settings, setSettings, addLog, notify }: SettingsDeps) {
  const updateSettings = useCallback(
    (patch: Partial<Settings>) => setSettings((held) => ({ ...held, ...patch })),
    [setSettings],
  );

  // The access token travels only inside the save_settings arguments; no line or toast names it.
  const saveSettings = useCallback(async () => {
    const result = await invokeResult<null>('save_settings', { settings });
    if (!result.ok && result.error !== 'demo') {
      notify(`Ошибка сохранения: ${result.error}`, 'error');
      addLog({ level: 'ERROR', source: 'settings', message: result.error });
      return;
    }
    notify('Настройки сохранены');
    // save_settings logs the save itself; only the demo, which has no back end, writes a line here.
    if (!result.ok)
      addLog({
        level: 'INFO',
        source: 'settings',
        message: `Память: ${settings.memoryMb} MB, окно: ${settings.windowWidth}x${settings.windowHeight}`,
      });
  }, [settings, addLog, notify]);

  return useMemo(() => ({ updateSettings, saveSettings }), [updateSettings, saveSettings]);
}
