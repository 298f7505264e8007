import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { watchWindowAttention } from './lib/windowAttention';
import './styles.css';

const root = document.getElementById('root');
if (root) {
  watchWindowAttention();
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
