import { useCallback, useEffect, useRef, useState } from 'react';
import { invokeResult, isInShell, type ResultEnvelope } from '../bridge';
import { searchDemoCatalogue } from './demoCatalogue';
import { mergeHits } from './mergeHits';
import { PAGE_SIZE, tabEntry, type LoaderId, type TabId } from './modsTables';
import type { ModHit, SearchResult } from './types';

type PageKind = 'reset' | 'search' | 'next';

interface CatalogueOptions {
  gameVersion: string;
  setError(error: string | null): void;
}

/**
 * The catalogue column: tab, loader, search text and the held hits. Every reset (tab, loader or
 * game version changed) starts a new generation; a page answer of an older generation is dropped.
 */
export function useCatalogue({ gameVersion, setError }: CatalogueOptions) {
  const [tab, setTab] = useState<TabId>('popular');
  const [loader, setLoader] = useState<LoaderId>('fabric');
  const [queryField, setQueryField] = useState('');
  const [hits, setHits] = useState<ModHit[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(false);

  const generation = useRef(0);
  const inFlight = useRef(false);
  const held = useRef<ModHit[]>([]);
  const heldTotal = useRef(0);
  const listQuery = useRef('');

  const loadPage = useCallback(
    async (kind: PageKind) => {
      if (kind === 'next' && (inFlight.current || held.current.length >= heldTotal.current)) return;
      if (kind === 'search' && inFlight.current) return;

      let query: string | null = null;
      if (tab === 'search') {
        if (kind === 'next') {
          query = listQuery.current;
        } else {
          query = queryField.trim();
          listQuery.current = query;
        }
        if (query === '') return;
      }

      const ownGeneration = generation.current;
      inFlight.current = true;
      setLoading(true);
      setError(null);
      const offset = kind === 'next' ? held.current.length : 0;

      const answer: ResultEnvelope<SearchResult> = isInShell()
        ? await invokeResult<SearchResult>('modrinth_search', {
            query,
            gameVersion,
            loader,
            index: tabEntry(tab).index,
            offset,
            limit: PAGE_SIZE,
          })
        : { ok: true, value: searchDemoCatalogue(query, offset, PAGE_SIZE) };

      if (ownGeneration !== generation.current) return;
      inFlight.current = false;
      if (!answer.ok) {
        setError(answer.error);
        setLoading(false);
        return;
      }
      const page = Array.isArray(answer.value?.hits) ? answer.value.hits : [];
      const merged = mergeHits(kind === 'next' ? held.current : [], page);
      held.current = merged;
      heldTotal.current = Number(answer.value?.total ?? 0);
      setHits(merged);
      setTotal(heldTotal.current);
      setLoading(false);
    },
    [tab, loader, gameVersion, queryField, setError],
  );

  const latestLoad = useRef(loadPage);
  latestLoad.current = loadPage;

  useEffect(() => {
    generation.current += 1;
    inFlight.current = false;
    held.current = [];
    heldTotal.current = 0;
    setHits([]);
    setTotal(0);
    setError(null);
    setLoading(false);
    void latestLoad.current('reset');
  }, [tab, loader, gameVersion, setError]);

  const search = useCallback(() => void latestLoad.current('search'), []);
  const loadNext = useCallback(() => void latestLoad.current('next'), []);
  const canLoadMore = useCallback(() => !inFlight.current && held.current.length < heldTotal.current, []);

  return {
    tab,
    setTab,
    loader,
    setLoader,
    queryField,
    setQueryField,
    hits,
    total,
    loading,
    search,
    loadNext,
    canLoadMore,
  };
}
