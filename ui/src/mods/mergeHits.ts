import type { ModHit } from './types';

/** held followed by page, each projectId once: at its first place, with the data of its last appearance. */
export function mergeHits(held: readonly ModHit[], page: readonly ModHit[]): ModHit[] {
  const latest = new Map<string, ModHit>();
  const order: string[] = [];
  for (const hit of [...held, ...page]) {
    if (!latest.has(hit.projectId)) order.push(hit.projectId);
    latest.set(hit.projectId, hit);
  }
  return order.map((id) => latest.get(id) as ModHit);
}
