import { modsCount } from '../lib/format';
import { Sparkles } from 'lucide-react';
import { Badge } from '../components/Badge';
import type { Instance } from '../state/types';

function BannerDecoration() {
  return (
    <div aria-hidden="true" className="pointer-events-none absolute inset-0">
      <div
        className="absolute inset-0 opacity-40"
        style={{
          backgroundImage: 'radial-gradient(rgba(16,185,129,0.22) 1px, transparent 1px)',
          backgroundSize: '22px 22px',
          maskImage: 'linear-gradient(to right, transparent 25%, black 100%)',
          WebkitMaskImage: 'linear-gradient(to right, transparent 25%, black 100%)',
        }}
      />
      <div className="absolute -right-10 -top-16 h-64 w-64 rotate-45 rounded-[48px] border border-accent/[0.14]" />
      <div className="absolute -right-2 -top-8 h-52 w-52 rotate-45 rounded-[40px] border border-accent/10" />
      <div className="absolute bottom-0 right-0 h-40 w-2/3 bg-accent/20 blur-3xl" />
    </div>
  );
}

function ProductMark() {
  return (
    <div
      aria-hidden="true"
      className="pointer-events-none absolute right-10 top-1/2 flex h-28 w-28 -translate-y-1/2 rotate-45 items-center justify-center rounded-[26px] bg-accent-gradient opacity-90 shadow-glow-strong"
    >
      <span className="-rotate-45 text-[36px] font-black tracking-tight text-[#04150F]">H</span>
    </div>
  );
}

export function HomeBanner({ instance }: { instance: Instance | undefined }) {
  return (
    <section
      data-testid="home-banner"
      className="relative min-h-[188px] overflow-hidden rounded-2xl border border-hairline bg-banner-gradient p-6 shadow-[0_24px_60px_-24px_rgba(0,0,0,0.8)]"
    >
      <BannerDecoration />
      <ProductMark />
      <div className="relative max-w-[68%]">
        <div className="flex items-center gap-1.5 text-[10px] font-semibold uppercase tracking-[0.18em] text-accent-bright/80">
          <Sparkles size={12} /> Выбранный профиль
        </div>
        <h2 className="mt-2 truncate text-[32px] font-bold text-ink">{instance ? instance.name : 'Нет профиля'}</h2>
        <div className="mt-3 flex flex-wrap items-center gap-2">
          <Badge tone="accent">{`Minecraft ${instance?.version ?? ''}`}</Badge>
          <Badge>{instance?.loader ?? ''}</Badge>
          <Badge>{modsCount(instance?.modsCount ?? 0)}</Badge>
        </div>
        <div className="mt-4 flex flex-wrap items-center gap-2 text-[12px] text-ink-muted">
          <span>{`Последний запуск: ${instance?.lastPlayed ?? 'никогда'}`}</span>
          <span className="text-ink-faint">·</span>
          <span>
            Путь: <span className="font-mono text-[11px] text-ink-faint">{instance?.path ?? ''}</span>
          </span>
        </div>
      </div>
    </section>
  );
}
