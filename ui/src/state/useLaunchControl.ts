import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { invokeOr, invokeResult, isInShell } from '../bridge';
import { DEMO_LAUNCH_FILES, INITIAL_PROGRESS } from './demoData';
import { DEMO_FINAL_TICK, DEMO_TICK_MS, demoProgressAt } from './demoLaunch';
import type { Instance, NewLogLine, ProgressPayload } from './types';
import type { ToastTone } from './useToast';

interface LaunchDeps {
  instances: Instance[];
  selected: Instance | undefined;
  selectInstance(id: string): void;
  refreshInstances(): Promise<void>;
  setProgress: Dispatch<SetStateAction<ProgressPayload>>;
  addLog(line: NewLogLine): void;
  notify(text: string, tone?: ToastTone): void;
}

/**
 * launch/cancel and the isLaunching flag. Every launch takes a new token and cancel retires the
 * current one, so an answer of launch_game that arrives after a cancel (or after a newer launch)
 * leaves the page's state alone; only its toast and log line still appear.
 */
export function useLaunchControl({
  instances,
  selected,
  selectInstance,
  refreshInstances,
  setProgress,
  addLog,
  notify,
}: LaunchDeps) {
  const [isLaunching, setIsLaunching] = useState(false);
  const launching = useRef(false);
  const launchToken = useRef(0);
  const demoTimer = useRef<ReturnType<typeof setInterval> | null>(null);

  const stopDemoTimer = useCallback(() => {
    if (demoTimer.current !== null) {
      clearInterval(demoTimer.current);
      demoTimer.current = null;
    }
  }, []);

  useEffect(() => stopDemoTimer, [stopDemoTimer]);

  const finishLaunch = useCallback(() => {
    launching.current = false;
    setIsLaunching(false);
  }, []);

  const runDemoLaunch = useCallback(() => {
    let tick = 0;
    stopDemoTimer();
    demoTimer.current = setInterval(() => {
      tick += 1;
      const step = demoProgressAt(tick);
      if (tick === 12) addLog({ level: 'INFO', source: 'downloader', message: 'Манифест версии получен (SHA1 ok)' });
      if (tick === 22) addLog({ level: 'INFO', source: 'downloader', message: 'Библиотеки загружены: 42 файла' });
      if (tick < DEMO_FINAL_TICK) {
        setProgress(step);
        return;
      }
      stopDemoTimer();
      setProgress({ ...step, percent: 100 });
      finishLaunch();
      addLog({ level: 'SYSTEM', source: 'launcher', message: 'Игра запущена. Удачной игры!' });
    }, DEMO_TICK_MS);
  }, [addLog, finishLaunch, setProgress, stopDemoTimer]);

  const launch = useCallback(
    async (id?: string) => {
      const instance = id !== undefined ? instances.find((entry) => entry.id === id) : selected;
      if (launching.current || !instance) return;
      if (id !== undefined) selectInstance(id);
      launching.current = true;
      setIsLaunching(true);
      setProgress({ ...INITIAL_PROGRESS, file: DEMO_LAUNCH_FILES[0], total: DEMO_LAUNCH_FILES.length });
      addLog({ level: 'SYSTEM', source: 'launcher', message: `Запуск ${instance.name} → Minecraft ${instance.version}` });
      launchToken.current += 1;
      const token = launchToken.current;

      if (!isInShell()) {
        runDemoLaunch();
        return;
      }
      const result = await invokeResult<null>('launch_game', { instanceId: instance.id });
      const current = token === launchToken.current;
      if (result.ok) {
        if (current) {
          setProgress((last) => ({ ...last, percent: 100, phase: 'start' }));
          finishLaunch();
        }
        void refreshInstances(); // the instance's last start is now set
        return;
      }
      // The back end has already written the failure into the log ("Ошибка запуска: ..."); the
      // page only shows it.
      notify(`Ошибка запуска: ${result.error}`, 'error');
      if (current) {
        setProgress(INITIAL_PROGRESS);
        finishLaunch();
      }
    },
    [instances, selected, selectInstance, refreshInstances, setProgress, addLog, notify, runDemoLaunch, finishLaunch],
  );

  const cancel = useCallback(async () => {
    stopDemoTimer();
    launchToken.current += 1;
    finishLaunch();
    setProgress(INITIAL_PROGRESS);
    await invokeOr<null>('cancel_launch', {}, null);
    if (!isInShell()) addLog({ level: 'WARN', source: 'launcher', message: 'Запуск отменён' });
  }, [stopDemoTimer, finishLaunch, setProgress, addLog]);

  return { isLaunching, launch, cancel };
}
