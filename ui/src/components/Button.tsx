import type { ButtonHTMLAttributes, ReactNode } from 'react';
import { cx } from '../lib/cx';

export type ButtonVariant = 'primary' | 'outline' | 'ghost' | 'danger';

const VARIANT_CLASSES: Record<ButtonVariant, string> = {
  primary:
    'bg-accent-gradient text-[#04150F] font-semibold shadow-glow enabled:hover:shadow-glow-strong enabled:hover:brightness-110',
  outline:
    'border border-hairline bg-white/[0.02] text-ink enabled:hover:border-accent/40 enabled:hover:bg-accent/[0.07] enabled:hover:text-accent-bright',
  ghost: 'text-ink-muted enabled:hover:bg-white/5 enabled:hover:text-ink',
  danger: 'bg-[#EF4444]/10 text-[#F87171] border border-[#EF4444]/25 enabled:hover:bg-[#EF4444]/20',
};

export type ButtonSize = 'md' | 'sm' | 'xs';

// "md" is the regular button; the smaller sizes serve toolbars and compact cards.
const SIZE_CLASSES: Record<ButtonSize, string> = {
  md: 'gap-2 rounded-xl px-4 py-2.5 text-[14px]',
  sm: 'gap-1.5 rounded-lg px-3 py-1.5 text-[11px]',
  xs: 'gap-1 rounded-lg px-2.5 py-1 text-[11px]',
};

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  icon?: ReactNode;
}

export function Button({ variant = 'outline', size = 'md', icon, children, className, type = 'button', ...rest }: ButtonProps) {
  return (
    <button
      type={type}
      className={cx(
        'inline-flex items-center justify-center transition-all duration-200',
        SIZE_CLASSES[size],
        'enabled:active:scale-[0.97] disabled:cursor-not-allowed disabled:opacity-40',
        VARIANT_CLASSES[variant],
        className,
      )}
      {...rest}
    >
      {icon}
      {children}
    </button>
  );
}
