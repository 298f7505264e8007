import { TriangleAlert } from 'lucide-react';

export function LoaderHint({ hasLoader, folder }: { hasLoader: boolean; folder: string }) {
  if (hasLoader) {
    return (
      <div className="flex items-start gap-2 rounded-xl border border-accent/20 bg-accent/[0.06] px-3 py-2.5 text-[11px] text-ink-muted">
        <TriangleAlert size={14} className="mt-px shrink-0 text-accent-bright" />
        <span>{`Модлоадер установлен. Моды из папки instances/${folder}/mods будут загружены при следующем запуске игры.`}</span>
      </div>
    );
  }
  return (
    <div className="flex items-start gap-2 rounded-xl border border-[#F59E0B]/20 bg-[#F59E0B]/[0.06] px-3 py-2.5 text-[11px] text-[#FDE68A]/90">
      <TriangleAlert size={14} className="mt-px shrink-0 text-[#FBBF24]" />
      <span>
        Профиль vanilla: моды сохраняются в папку профиля, но не загружаются в игру. Установите загрузчик выше — Fabric,
        Forge или NeoForge.
      </span>
    </div>
  );
}
