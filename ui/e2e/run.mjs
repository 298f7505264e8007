// Runs the browser tests with node's test runner against the built page in ui/dist.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { clearProxyVariables } from './lib/env.mjs';
import { CHROMIUM, distIsBuilt } from './lib/paths.mjs';

const here = dirname(fileURLToPath(import.meta.url));

if (!distIsBuilt()) {
  console.error('e2e: ui/dist/index.html is missing; run `npm run build` first');
  process.exit(1);
}
if (!existsSync(CHROMIUM)) {
  console.error(`e2e: ${CHROMIUM} is missing; install Debian's chromium package (apt-get install chromium)`);
  process.exit(1);
}

const files = ['demo.test.mjs', 'bridge.test.mjs', 'shell.test.mjs'].map((name) => join(here, name));
const result = spawnSync(process.execPath, ['--test', '--test-concurrency=1', '--test-reporter=spec', ...files], {
  stdio: 'inherit',
  env: clearProxyVariables({ ...process.env }),
});
process.exit(result.status ?? 1);
