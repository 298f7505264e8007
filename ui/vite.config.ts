import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The development server runs inline code of its own (the fast-refresh preamble, styles injected
// as <style> elements), which the page's content-security policy refuses. The built page, the one
// the shell serves, keeps the policy.
function withoutPolicyInDevelopment(): Plugin {
  return {
    name: 'hadrel-without-policy-in-development',
    apply: 'serve',
    transformIndexHtml: (html) => html.replace(/\s*<meta\s+http-equiv="Content-Security-Policy"[^>]*>/, ''),
  };
}

// The shell serves dist/ from its own origin, so every URL stays path-absolute (base "/"). Every
// file stays a file (no data: URLs), as the policy allows the page's own files only.
export default defineConfig({
  base: '/',
  plugins: [react(), tailwindcss(), withoutPolicyInDevelopment()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    assetsInlineLimit: 0,
  },
});
