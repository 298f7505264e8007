/** Nearest whole number, halves up. */
function roundHalfUp(value: number): number {
  return Math.floor(value + 0.5);
}

export function sliderMaximum(totalRamMb: number): number {
  return Math.max(2048, totalRamMb);
}

/** 60% of the free memory in 512 MB steps, kept between 1024 and the slider maximum. */
export function recommendedMemory(availableRamMb: number, maximum: number): number {
  const value = roundHalfUp((availableRamMb * 0.6) / 512) * 512;
  return Math.min(Math.max(value, 1024), maximum);
}

export function middleLabelMb(maximum: number): number {
  return roundHalfUp(maximum / 2 / 512) * 512;
}

/** The first run of digits in the Java version, "17" when there is none. */
export function jdkBadgeNumber(version: string | undefined | null): string {
  const match = version ? /\d+/.exec(version) : null;
  return match ? match[0] : '17';
}

export const RESOLUTION_PRESETS = [
  { label: '720p', width: 1280, height: 720 },
  { label: '1080p', width: 1920, height: 1080 },
  { label: '1440p', width: 2560, height: 1440 },
] as const;
