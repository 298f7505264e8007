import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

// The page's own index.html, as the build takes it.
const html = readFileSync(join(import.meta.dirname, '..', 'index.html'), 'utf8');
const doc = new DOMParser().parseFromString(html, 'text/html');

function policy(): Map<string, string[]> {
  const meta = doc.querySelector('meta[http-equiv="Content-Security-Policy"]');
  const directives = new Map<string, string[]>();
  for (const part of (meta?.getAttribute('content') ?? '').split(';')) {
    const [name, ...sources] = part.trim().split(/\s+/);
    if (name) directives.set(name, sources);
  }
  return directives;
}

describe("index.html's content-security policy", () => {
  it('allows its inline styles by their hashes', () => {
    const styles = Array.from(doc.querySelectorAll('style'), (style) => style.textContent ?? '');
    expect(styles.length).toBeGreaterThan(0);
    for (const text of styles) {
      const hash = `'sha256-${createHash('sha256').update(text).digest('base64')}'`;
      expect(policy().get('style-src'), `the hash of <style>${text}</style>`).toContain(hash);
    }
  });

  it('holds no inline script and asks nothing of another origin', () => {
    expect(doc.querySelectorAll('script:not([src])')).toHaveLength(0);
    const handlers = Array.from(doc.querySelectorAll('*')).flatMap((element) =>
      Array.from(element.attributes, (attribute) => attribute.name).filter((name) => name.startsWith('on')),
    );
    expect(handlers).toEqual([]);
    const urls = Array.from(doc.querySelectorAll('[src], [href]'), (e) => e.getAttribute('src') ?? e.getAttribute('href'));
    expect(urls.filter((url) => !url?.startsWith('/') || url.startsWith('//'))).toEqual([]);
  });
});
