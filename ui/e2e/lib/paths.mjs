import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const UI_DIR = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const DIST_DIR = join(UI_DIR, 'dist');
export const OUTPUT_DIR = join(UI_DIR, 'e2e', 'output');
export const CHROMIUM = process.env.CHROMIUM_PATH || '/usr/bin/chromium';
export const HOST_BINARY = process.env.HADREL_HOST || resolve(UI_DIR, '..', 'build', 'hadrel-host');

export function distIsBuilt() {
  return existsSync(join(DIST_DIR, 'index.html'));
}
