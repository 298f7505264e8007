import type { CSSProperties } from 'react';
import { cx } from '../lib/cx';

interface RangeSliderProps {
  value: number;
  min: number;
  max: number;
  step?: number;
  onChange(value: number): void;
  className?: string;
  'aria-label'?: string;
}

export function rangeProgress(value: number, min: number, max: number): string {
  if (max === min) return '0%';
  return `${((value - min) / (max - min)) * 100}%`;
}

export function RangeSlider({ value, min, max, step = 1, onChange, className, ...rest }: RangeSliderProps) {
  const style = { '--range-progress': rangeProgress(value, min, max) } as CSSProperties;
  return (
    <input
      type="range"
      className={cx('hadrel-range w-full', className)}
      min={min}
      max={max}
      step={step}
      value={value}
      style={style}
      onChange={(event) => onChange(Number(event.target.value))}
      aria-label={rest['aria-label']}
    />
  );
}
