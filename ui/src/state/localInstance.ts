import type { Instance } from './types';

/** The instance the page makes itself outside the shell. */
export function makeLocalInstance(name: string, version: string): Instance {
  return {
    id: name.toLowerCase().replace(/[^a-z0-9-]/gu, '-'),
    name,
    version,
    loader: 'Vanilla',
    modsCount: 0,
    lastPlayed: null,
    path: `instances/${name}`,
  };
}

/** The list with the instance in place of the entry with its id, or appended when none has it. */
export function upsertInstance(list: readonly Instance[], instance: Instance): Instance[] {
  const index = list.findIndex((entry) => entry.id === instance.id);
  if (index < 0) return [...list, instance];
  const next = [...list];
  next[index] = instance;
  return next;
}
