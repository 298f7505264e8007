import { Check, CircleAlert, Cpu, Save } from 'lucide-react';
import { Button } from '../components/Button';
import { cx } from '../lib/cx';
import { useLauncher } from '../state/LauncherContext';
import { JavaSection } from './JavaSection';
import { JvmArgsSection } from './JvmArgsSection';
import { MemorySection } from './MemorySection';
import { TokenSection } from './TokenSection';
import { WindowSection } from './WindowSection';

export function SettingsView() {
  const { toast, toastTone, saveSettings } = useLauncher();
  return (
    <div className="mx-auto flex max-w-[860px] animate-fade-up flex-col px-8 py-7">
      <div className="mb-5 flex items-start justify-between gap-4">
        <div>
          <div className="text-[10px] font-semibold uppercase tracking-[0.2em] text-accent">Конфигурация</div>
          <h1 className="mt-1 text-[26px] font-semibold text-ink">Настройки</h1>
          <p className="text-[13px] text-ink-muted">Параметры запуска и выделение ресурсов</p>
        </div>
        {toast !== null && (
          <div
            data-testid="settings-toast"
            data-tone={toastTone}
            className={cx(
              'flex items-center gap-1 rounded-lg border px-2.5 py-1 text-[12px]',
              toastTone === 'error'
                ? 'border-[#EF4444]/25 bg-[#EF4444]/10 text-[#FCA5A5]'
                : 'border-accent/25 bg-accent/10 text-accent-bright',
            )}
          >
            {toastTone === 'error' ? <CircleAlert size={14} /> : <Check size={14} />} {toast}
          </div>
        )}
      </div>
      <div className="flex flex-col gap-4">
        <MemorySection />
        <JavaSection />
        <WindowSection />
        <TokenSection />
        <JvmArgsSection />
      </div>
      <div className="mt-6 flex items-center justify-between border-t border-hairline pt-5">
        <span className="flex items-center gap-1.5 text-[11px] text-ink-faint">
          <Cpu size={14} /> Конфигурация применяется к текущему профилю
        </span>
        <Button variant="primary" icon={<Save size={16} />} onClick={() => void saveSettings()}>
          Сохранить настройки
        </Button>
      </div>
    </div>
  );
}
