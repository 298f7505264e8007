import { Monitor } from 'lucide-react';
import { cx } from '../lib/cx';
import { useLauncher } from '../state/LauncherContext';
import { SettingsSection } from './SettingsSection';
import { RESOLUTION_PRESETS } from './settingsMath';

const FIELD_CLASS =
  'w-28 rounded-xl border border-hairline bg-elevated px-3 py-2 font-mono text-[13px] text-ink outline-none focus:border-accent/40';

/** The field's text as a number; an empty field is 0, anything else is kept as typed for the back end to judge. */
function fieldNumber(text: string): number {
  return text.trim() === '' ? 0 : Number(text);
}

export function WindowSection() {
  const { settings, updateSettings } = useLauncher();
  return (
    <SettingsSection icon={<Monitor size={18} />} title="Окно игры" description="Разрешение окна Minecraft при запуске">
      <div className="flex flex-wrap items-end gap-3">
        <label className="flex w-28 flex-col gap-1.5">
          <span className="text-[11px] text-ink-muted">Ширина</span>
          <input
            type="number"
            className={FIELD_CLASS}
            value={settings.windowWidth}
            onChange={(event) => updateSettings({ windowWidth: fieldNumber(event.target.value) })}
          />
        </label>
        <span className="pb-2 text-ink-faint">×</span>
        <label className="flex w-28 flex-col gap-1.5">
          <span className="text-[11px] text-ink-muted">Высота</span>
          <input
            type="number"
            className={FIELD_CLASS}
            value={settings.windowHeight}
            onChange={(event) => updateSettings({ windowHeight: fieldNumber(event.target.value) })}
          />
        </label>
        <div className="ml-auto flex gap-2">
          {RESOLUTION_PRESETS.map((preset) => {
            const active = settings.windowWidth === preset.width && settings.windowHeight === preset.height;
            return (
              <button
                key={preset.label}
                type="button"
                aria-pressed={active}
                onClick={() => updateSettings({ windowWidth: preset.width, windowHeight: preset.height })}
                className={cx(
                  'rounded-lg border px-3 py-2 text-[12px] transition-colors',
                  active
                    ? 'border-accent/40 bg-accent/[0.07] text-accent-bright'
                    : 'border-hairline text-ink-muted hover:text-ink',
                )}
              >
                {preset.label}
              </button>
            );
          })}
        </div>
      </div>
    </SettingsSection>
  );
}
