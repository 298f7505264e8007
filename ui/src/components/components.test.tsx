import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ProgressBar } from './ProgressBar';
import { RangeSlider } from './RangeSlider';

describe('ProgressBar', () => {
  it.each([
    [130, '100%'],
    [-5, '0%'],
    [42.5, '42.5%'],
    [Number.NaN, '0%'],
  ])('value %s fills %s of the track', (value, width) => {
    render(<ProgressBar value={value} />);
    expect(screen.getByRole('progressbar').style.width).toBe(width);
  });
});

describe('RangeSlider', () => {
  it('shows its progress and reports numbers', () => {
    const onChange = vi.fn();
    render(<RangeSlider value={4096} min={1024} max={16384} step={512} onChange={onChange} />);
    const slider = screen.getByRole('slider') as HTMLInputElement;
    expect(slider.style.getPropertyValue('--range-progress')).toBe('20%');
    fireEvent.change(slider, { target: { value: '8192' } });
    expect(onChange).toHaveBeenCalledWith(8192);
  });

  it('shows an empty track when max equals min', () => {
    const onChange = vi.fn();
    render(<RangeSlider value={2048} min={2048} max={2048} onChange={onChange} />);
    expect((screen.getByRole('slider') as HTMLInputElement).style.getPropertyValue('--range-progress')).toBe('0%');
  });
});
