import type { HTMLAttributes } from 'react';
import { cx } from '../lib/cx';

export function Card({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return (
    <div
      className={cx(
        'rounded-xl border border-hairline bg-panel/80 shadow-inner-hairline backdrop-blur-xl',
        className,
      )}
      {...rest}
    />
  );
}
