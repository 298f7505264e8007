import { useCallback, useEffect, useState } from 'react';
import { invokeOr, invokeResult, isInShell } from '../bridge';
import { useLauncher } from '../state/LauncherContext';
import type { LoaderId } from './modsTables';
import type { InstalledMod, LoaderInstallInfo, ModHit } from './types';

interface InstanceModsOptions {
  instanceId: string | undefined;
  gameVersion: string;
  setError(error: string | null): void;
}

/**
 * The selected instance's mod files and mod loader, with the commands that change them. The back
 * end logs each install and removal itself; the page writes those lines only in the demo.
 */
export function useInstanceMods({ instanceId, gameVersion, setError }: InstanceModsOptions) {
  const { notify, addLog, refreshInstances } = useLauncher();
  const [installed, setInstalled] = useState<InstalledMod[]>([]);
  const [loaderInfo, setLoaderInfo] = useState<LoaderInstallInfo | null>(null);
  const [loaderBusy, setLoaderBusy] = useState(false);
  const [installing, setInstalling] = useState<string | null>(null);

  // A read that fails inside the shell leaves its part empty and says so.
  const reportReadFailure = useCallback(
    (source: string, message: string) => {
      notify(message, 'error');
      addLog({ level: 'ERROR', source, message });
    },
    [notify, addLog],
  );

  const reloadInstalled = useCallback(async () => {
    if (instanceId === undefined) return;
    const answer = await invokeResult<InstalledMod[]>('list_mods', { instanceId });
    if (!answer.ok && answer.error !== 'demo') reportReadFailure('mods', `Не удалось прочитать моды: ${answer.error}`);
    setInstalled(answer.ok && Array.isArray(answer.value) ? answer.value : []);
  }, [instanceId, reportReadFailure]);

  useEffect(() => {
    if (instanceId === undefined) return;
    void reloadInstalled();
    void invokeResult<LoaderInstallInfo | null>('get_modloader', { instanceId }).then((answer) => {
      if (!answer.ok && answer.error !== 'demo') reportReadFailure('modloader', `Не удалось прочитать загрузчик: ${answer.error}`);
      setLoaderInfo(answer.ok ? answer.value : null);
    });
  }, [instanceId, reloadInstalled, reportReadFailure]);

  const installMod = async (hit: ModHit, loader: LoaderId) => {
    if (instanceId === undefined) return;
    setInstalling(hit.projectId);
    setError(null);
    const result = await invokeResult<InstalledMod>('modrinth_install', {
      instanceId,
      projectId: hit.projectId,
      gameVersion,
      loader,
    });
    setInstalling(null);
    if (!result.ok && result.error !== 'demo') {
      setError(result.error);
      notify(`Ошибка установки: ${result.error}`, 'error');
      return;
    }
    const filename = result.ok ? result.value.filename : `${hit.slug}-${gameVersion}-${loader}.jar`;
    notify(`Установлен: ${filename}`);
    if (!result.ok) addLog({ level: 'INFO', source: 'modrinth', message: `Установлен мод ${hit.title} → ${filename}` });
    await reloadInstalled();
  };

  const installLoader = async (loader: LoaderId) => {
    if (instanceId === undefined) return;
    setLoaderBusy(true);
    const result = await invokeResult<LoaderInstallInfo>('install_modloader', { instanceId, loader });
    setLoaderBusy(false);
    if (!result.ok && result.error !== 'demo') {
      notify(`Ошибка установки загрузчика: ${result.error}`, 'error');
      addLog({ level: 'ERROR', source: 'modloader', message: result.error });
      return;
    }
    const info = result.ok ? result.value : { loader, version: 'latest', profileId: `${loader}-demo` };
    setLoaderInfo(info);
    notify(`Установлен ${loader} ${info.version}`);
    if (!result.ok) addLog({ level: 'INFO', source: 'modloader', message: `Установлен ${loader} ${info.version} для ${gameVersion}` });
    await refreshInstances();
  };

  const removeLoader = async () => {
    if (instanceId === undefined) return;
    await invokeOr<null>('uninstall_modloader', { instanceId }, null);
    setLoaderInfo(null);
    notify('Загрузчик удалён — профиль снова vanilla');
    await refreshInstances();
  };

  const deleteMod = async (filename: string) => {
    if (instanceId === undefined) return;
    await invokeOr<null>('delete_mod', { instanceId, filename }, null);
    if (!isInShell()) addLog({ level: 'WARN', source: 'mods', message: `Удалён мод ${filename}` });
    await reloadInstalled();
  };

  return { installed, loaderInfo, loaderBusy, installing, installMod, installLoader, removeLoader, deleteMod };
}
