import { Keyboard } from 'lucide-react';
import { useLauncher } from '../state/LauncherContext';
import { SettingsSection } from './SettingsSection';

export function JvmArgsSection() {
  const { settings, updateSettings } = useLauncher();
  return (
    <SettingsSection icon={<Keyboard size={18} />} title="JVM-аргументы" description="Дополнительные параметры запуска Java">
      <textarea
        rows={3}
        spellCheck={false}
        aria-label="JVM-аргументы"
        value={settings.jvmArgs}
        placeholder="-XX:+UseG1GC -Xms2G"
        onChange={(event) => updateSettings({ jvmArgs: event.target.value })}
        className="w-full resize-none rounded-xl border border-hairline bg-elevated px-3 py-2 font-mono text-[12px] text-ink outline-none placeholder:text-ink-faint focus:border-accent/40"
      />
      <p className="mt-2 text-[11px] text-ink-faint">
        Аргументы добавляются перед -jar. Изменения вступят в силу после перезапуска.
      </p>
    </SettingsSection>
  );
}
