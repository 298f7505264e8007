import { afterEach } from 'vitest';
import { cleanup, configure } from '@testing-library/react';

// findBy… and waitFor give up after this long (1 s by default, which a loaded machine can exceed).
configure({ asyncUtilTimeout: 15_000 });

afterEach(() => {
  cleanup();
  delete window.__HADREL__;
});
