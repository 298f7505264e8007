import { Info, KeyRound } from 'lucide-react';
import { useLauncher } from '../state/LauncherContext';
import { SettingsSection } from './SettingsSection';

export function TokenSection() {
  const { settings, updateSettings } = useLauncher();
  return (
    <SettingsSection
      icon={<KeyRound size={18} />}
      title="Аккаунт и мультиплеер"
      description="Токен доступа Microsoft для онлайн-серверов"
    >
      <input
        type="password"
        autoComplete="off"
        aria-label="Access token"
        value={settings.accessToken}
        placeholder="Вставьте access token Microsoft (необязательно)"
        onChange={(event) => updateSettings({ accessToken: event.target.value })}
        className="w-full rounded-xl border border-hairline bg-elevated px-3 py-2 font-mono text-[12px] text-ink outline-none placeholder:text-ink-faint focus:border-accent/40"
      />
      <div className="mt-3 flex items-start gap-2 rounded-lg border border-[#F59E0B]/20 bg-[#F59E0B]/[0.06] px-3 py-2 text-[11px] text-[#FDE68A]/90">
        <Info size={14} className="mt-px shrink-0 text-[#FBBF24]" />
        <span>
          Без токена игра запускается офлайн: одиночный режим и LAN работают, но online-mode серверы (включая
          мультиплеер в 1.16.5) отклоняют вход. С токеном используется userType=msa.
        </span>
      </div>
    </SettingsSection>
  );
}
