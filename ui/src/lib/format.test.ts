import { describe, expect, it } from 'vitest';
import { cx } from './cx';
import { countRu, formatBytes, formatCompact, formatGb, formatSpeed, javaVersionLabel, lastPathComponent, nowTime } from './format';

describe('formatBytes', () => {
  it.each([
    [0, '0 B'],
    [-5, '0 B'],
    [5, '5.0 B'],
    [100, '100 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1280, '1.3 KB'], // 1.25: the tie goes up
    [1536, '1.5 KB'],
    [1048575, '1024 KB'],
    [1048576, '1.0 MB'],
    [186_000_000, '177 MB'],
    [1024 ** 4, '1.0 TB'],
    [1024 ** 5, '1024 TB'], // TB is the largest unit
    [2 ** 53, '8192 TB'],
  ])('%d → %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  it('speed appends /s', () => {
    expect(formatSpeed(0)).toBe('0 B/s');
    expect(formatSpeed(3_100_000)).toBe('3.0 MB/s');
  });
});

describe('formatGb', () => {
  it.each([
    [4096, '4 GB'],
    [4608, '4.5 GB'],
    [9472, '9.3 GB'],
    [1024, '1 GB'],
    [1500, '1.5 GB'],
    [5632, '5.5 GB'],
  ])('%d MB → %s', (mb, text) => {
    expect(formatGb(mb)).toBe(text);
  });
});

describe('formatCompact and nowTime', () => {
  it('uses the Russian compact form with a no-break space', () => {
    expect(formatCompact(1500)).toBe('1,5\u00a0тыс.');
    expect(formatCompact(12_400_000)).toBe('12,4\u00a0млн');
    expect(formatCompact(7)).toBe('7');
  });

  it('writes the local time as HH:MM:SS on a 24-hour clock', () => {
    expect(nowTime(new Date(2024, 0, 1, 4, 5, 6))).toBe('04:05:06');
    expect(nowTime(new Date(2024, 0, 1, 23, 59, 0))).toBe('23:59:00');
  });
});

describe('Russian counts and folder names', () => {
  it.each([
    [0, '0 строк'], [1, '1 строка'], [2, '2 строки'], [4, '4 строки'], [5, '5 строк'], [11, '11 строк'],
    [12, '12 строк'], [14, '14 строк'], [21, '21 строка'], [22, '22 строки'], [111, '111 строк'], [500, '500 строк'],
  ])('%i → %s', (n, text) => {
    expect(countRu(n, 'строка', 'строки', 'строк')).toBe(text);
  });

  it.each([
    ['/home/u/.local/share/com.hadrel.launcher/instances/Hadrel Survival', 'Hadrel Survival'],
    ['C:\\Users\\u\\AppData\\Roaming\\com.hadrel.launcher\\instances\\Мой мир\\', 'Мой мир'],
    ['instances/hadrel-121', 'hadrel-121'],
    ['', ''],
  ])('the folder of %s is %s', (path, name) => {
    expect(lastPathComponent(path)).toBe(name);
  });

  it.each([
    ['openjdk version "17.0.13" 2024-10-15', '17.0.13 · openjdk'],
    ['java version "1.8.0_401"', '1.8.0_401 · java'],
    ['java 21.0.4', 'java 21.0.4'],
  ])('the Java line %s reads %s', (line, label) => {
    expect(javaVersionLabel(line)).toBe(label);
  });
});

describe('cx', () => {
  it('drops false, empty and absent parts', () => {
    expect(cx('a', false, '', undefined, null, 'b')).toBe('a b');
    expect(cx()).toBe('');
  });
});
