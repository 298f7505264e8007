import type { ReactNode } from 'react';
import { Card } from '../components/Card';

interface SettingsSectionProps {
  icon: ReactNode;
  title: string;
  description: string;
  children: ReactNode;
}

export function SettingsSection({ icon, title, description, children }: SettingsSectionProps) {
  return (
    <Card className="p-5">
      <section aria-label={title}>
        <div className="mb-5 flex items-center gap-3">
          <div className="flex h-9 w-9 items-center justify-center rounded-xl bg-accent/10 text-accent-bright">{icon}</div>
          <div>
            <h2 className="text-[15px] font-semibold text-ink">{title}</h2>
            <p className="text-[12px] text-ink-muted">{description}</p>
          </div>
        </div>
        {children}
      </section>
    </Card>
  );
}
