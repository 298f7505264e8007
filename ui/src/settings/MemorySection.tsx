import { Info } from 'lucide-react';
import { RangeSlider } from '../components/RangeSlider';
import { formatGb } from '../lib/format';
import { useLauncher } from '../state/LauncherContext';
import { MemoryModuleIcon } from './MemoryModuleIcon';
import { SettingsSection } from './SettingsSection';
import { middleLabelMb, recommendedMemory, sliderMaximum } from './settingsMath';

export function MemorySection() {
  const { settings, system, updateSettings } = useLauncher();
  const maximum = sliderMaximum(system.totalRamMb);
  const recommended = recommendedMemory(system.availableRamMb, maximum);

  return (
    <SettingsSection
      icon={<MemoryModuleIcon />}
      title="Оперативная память"
      description="Объём памяти, выделяемый JVM для игры"
    >
      <div className="flex items-end justify-between gap-4">
        <div className="flex items-baseline gap-2">
          <span className="text-[38px] font-bold tabular-nums text-accent-bright" data-testid="memory-value">
            {formatGb(settings.memoryMb)}
          </span>
          <span className="text-[13px] text-ink-faint">{`из ${formatGb(maximum)} доступных`}</span>
        </div>
        <button
          type="button"
          onClick={() => updateSettings({ memoryMb: recommended })}
          className="rounded-lg border border-hairline px-2.5 py-1 text-[11px] text-ink-muted transition-colors hover:border-accent/40 hover:text-accent-bright"
        >
          {`Рекомендуется: ${formatGb(recommended)}`}
        </button>
      </div>
      <RangeSlider
        className="mt-4"
        aria-label="Оперативная память"
        min={1024}
        max={maximum}
        step={512}
        value={settings.memoryMb}
        onChange={(memoryMb) => updateSettings({ memoryMb })}
      />
      <div className="mt-2 flex justify-between text-[10px] text-ink-faint" data-testid="memory-labels">
        <span>1 GB</span>
        <span>{formatGb(middleLabelMb(maximum))}</span>
        <span>{formatGb(maximum)}</span>
      </div>
      <div className="mt-4 flex items-start gap-2 rounded-lg border border-hairline bg-white/[0.02] px-3 py-2 text-[11px] text-ink-muted">
        <Info size={14} className="mt-px shrink-0 text-accent" />
        <span>
          {`Сейчас свободно ${formatGb(system.availableRamMb)}. Слишком большой объём может замедлить игру из-за сборщика мусора.`}
        </span>
      </div>
    </SettingsSection>
  );
}
