export interface ModHit {
  projectId: string;
  slug: string;
  title: string;
  description: string;
  iconUrl: string | null;
  downloads: number;
  follows: number;
  categories: string[];
  versions: string[];
}

export interface SearchResult {
  hits: ModHit[];
  total: number;
}

export interface InstalledMod {
  filename: string;
  size: number;
}

export interface LoaderInstallInfo {
  loader: string;
  version: string;
  profileId: string;
}
