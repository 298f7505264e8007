import { useCallback, useMemo, type Dispatch, type SetStateAction } from 'react';
import { invokeOr, invokeResult } from '../bridge';
import { makeLocalInstance, upsertInstance } from './localInstance';
import type { Instance, NewLogLine } from './types';
import type { ToastTone } from './useToast';

interface InstanceDeps {
  setInstances: Dispatch<SetStateAction<Instance[]>>;
  setSelectedId: Dispatch<SetStateAction<string>>;
  addLog(line: NewLogLine): void;
  notify(text: string, tone?: ToastTone): void;
}

export function useInstanceActions({ setInstances, setSelectedId, addLog, notify }: InstanceDeps) {
  const selectInstance = useCallback((id: string) => setSelectedId(id), [setSelectedId]);

  const refreshInstances = useCallback(async () => {
    const list = await invokeOr<Instance[]>('list_instances', {}, []);
    if (!Array.isArray(list) || list.length === 0) return;
    setInstances(list);
    setSelectedId((current) => (list.some((entry) => entry.id === current) ? current : list[0].id));
  }, [setInstances, setSelectedId]);

  const createInstance = useCallback(
    async (name: string, version: string) => {
      const result = await invokeResult<Instance>('create_instance', { name, version });
      if (!result.ok && result.error !== 'demo') {
        notify(`Ошибка создания профиля: ${result.error}`, 'error');
        addLog({ level: 'ERROR', source: 'instances', message: result.error });
        return false;
      }
      const instance = result.ok ? result.value : makeLocalInstance(name, version);
      setInstances((list) => upsertInstance(list, instance));
      setSelectedId(instance.id);
      notify(`Профиль «${instance.name}» создан`);
      addLog({ level: 'SYSTEM', source: 'instances', message: `Создан профиль ${instance.name} (${instance.version})` });
      return true;
    },
    [setInstances, setSelectedId, addLog, notify],
  );

  const updateInstanceVersion = useCallback(
    async (id: string, version: string) => {
      const result = await invokeResult<Instance>('update_instance_version', { instanceId: id, version });
      if (!result.ok && result.error !== 'demo') {
        notify(`Ошибка смены версии: ${result.error}`, 'error');
        return;
      }
      setInstances((list) => list.map((entry) => (entry.id === id ? { ...entry, version, lastPlayed: null } : entry)));
      notify(`Версия профиля изменена: ${version}`);
      addLog({ level: 'INFO', source: 'instances', message: `Версия профиля ${id} → ${version}` });
    },
    [setInstances, addLog, notify],
  );

  return useMemo(
    () => ({ selectInstance, refreshInstances, createInstance, updateInstanceVersion }),
    [selectInstance, refreshInstances, createInstance, updateInstanceVersion],
  );
}
