import { describe, expect, it } from 'vitest';
import { formatGb } from '../lib/format';
import { jdkBadgeNumber, middleLabelMb, recommendedMemory, sliderMaximum } from './settingsMath';

describe('memory figures', () => {
  it.each([
    // total, available → maximum, middle label, recommendation
    [1500, 1000, '2 GB', '1 GB', '1 GB'],
    [16384, 9472, '16 GB', '8 GB', '5.5 GB'],
    [4096, 9000, '4 GB', '2 GB', '4 GB'], // the recommendation is capped at the maximum
    [6000, 3000, '5.9 GB', '3 GB', '2 GB'],
  ])('total %d MB, free %d MB', (total, available, maximum, middle, recommended) => {
    const max = sliderMaximum(total);
    expect(formatGb(max)).toBe(maximum);
    expect(formatGb(middleLabelMb(max))).toBe(middle);
    expect(formatGb(recommendedMemory(available, max))).toBe(recommended);
  });

  it('9472 MB free recommends 5632 MB', () => {
    expect(recommendedMemory(9472, 16384)).toBe(5632);
  });
});

describe('JDK badge', () => {
  it.each([
    ['java 21.0.4', '21'],
    ['21.0.4', '21'],
    ['1.8.0_392', '1'],
    ['openjdk', '17'],
    [null, '17'],
  ])('%s → %s', (version, number) => {
    expect(jdkBadgeNumber(version)).toBe(number);
  });
});
