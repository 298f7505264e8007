// The game's version list on loopback, so that the page inside the shell lists real answers from
// the back end instead of an offline failure.
import { createServer } from 'node:http';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';

export const SERVED_VERSIONS = ['26.1', '1.21.4', '1.21.1', '1.21'];

/** Serves the version manifest; writes the endpoints file that points the host at it. */
export async function startVersionService(folder) {
  const manifest = {
    latest: { release: SERVED_VERSIONS[0], snapshot: SERVED_VERSIONS[0] },
    versions: SERVED_VERSIONS.map((id, position) => {
      const time = new Date(Date.UTC(2025, 0, 1) - position * 86_400_000).toISOString();
      return { id, type: 'release', url: `http://127.0.0.1/v1/${id}.json`, time, releaseTime: time };
    }),
  };
  const server = createServer((request, response) => {
    const found = request.url === '/mc/game/version_manifest_v2.json';
    response.writeHead(found ? 200 : 404, { 'Content-Type': 'application/json' });
    response.end(found ? JSON.stringify(manifest) : '{}');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const endpointsFile = join(folder, 'endpoints.json');
  await writeFile(endpointsFile, JSON.stringify({ gameMeta: `http://127.0.0.1:${server.address().port}` }));
  return { endpointsFile, close: () => new Promise((resolve) => server.close(resolve)) };
}
