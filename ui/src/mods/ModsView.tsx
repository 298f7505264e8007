import { useState } from 'react';
import { lastPathComponent } from '../lib/format';
import { Badge } from '../components/Badge';
import { useLauncher } from '../state/LauncherContext';
import { CatalogueColumn } from './CatalogueColumn';
import { InstalledModsCard } from './InstalledModsCard';
import { LoaderCard } from './LoaderCard';
import { LoaderHint } from './LoaderHint';
import { FALLBACK_GAME_VERSION } from './modsTables';
import { useCatalogue } from './useCatalogue';
import { useInstanceMods } from './useInstanceMods';

export function ModsView() {
  const { selected } = useLauncher();
  const instanceId = selected?.id;
  const folder = lastPathComponent(selected?.path ?? '');
  const gameVersion = selected?.version ?? FALLBACK_GAME_VERSION;
  const [error, setError] = useState<string | null>(null);
  const catalogue = useCatalogue({ gameVersion, setError });
  const mods = useInstanceMods({ instanceId, gameVersion, setError });

  return (
    <div className="mx-auto flex max-w-[1320px] animate-fade-up flex-col gap-5 px-8 py-7">
      <div className="flex items-end justify-between gap-4">
        <div>
          <div className="text-[10px] font-semibold uppercase tracking-[0.2em] text-accent">Библиотека модов</div>
          <h1 className="mt-1 text-[26px] font-semibold text-ink">Моды</h1>
          <p className="text-[13px] text-ink-muted">
            {`Профиль «${selected?.name ?? ''}» · Minecraft ${gameVersion} · Modrinth API v2`}
          </p>
        </div>
        <Badge tone="accent">Предложения справа · установленные по центру</Badge>
      </div>
      <div className="grid grid-cols-1 items-start gap-5 min-[768px]:grid-cols-[minmax(0,1fr)_380px]">
        <div className="flex flex-col gap-4">
          {/* First in the left section: the empty catalogue points here, so it must be in view. */}
          {error !== null && (
            <div
              role="alert"
              className="rounded-xl border border-[#EF4444]/25 bg-[#EF4444]/10 px-3 py-2.5 text-[12px] text-[#FCA5A5] [overflow-wrap:anywhere]"
            >
              {error}
            </div>
          )}
          <LoaderCard
            info={mods.loaderInfo}
            busy={mods.loaderBusy}
            onInstall={(loader) => void mods.installLoader(loader)}
            onRemove={() => void mods.removeLoader()}
          />
          <InstalledModsCard
            mods={mods.installed}
            folder={folder}
            onDelete={(filename) => void mods.deleteMod(filename)}
          />
          <LoaderHint hasLoader={mods.loaderInfo !== null} folder={folder} />
        </div>
        <CatalogueColumn
          catalogue={catalogue}
          error={error}
          installing={mods.installing}
          onInstall={(hit) => void mods.installMod(hit, catalogue.loader)}
        />
      </div>
    </div>
  );
}
