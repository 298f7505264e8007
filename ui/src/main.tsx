import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { watchWindowAttention } from './lib/windowAttention';
import { awaitStartupAnswers } from './state/startupAnswers';
import './fonts.css';
import './styles.css';

const root = document.getElementById('root');
if (root) {
  watchWindowAttention();
  // The first render shows the instance list at once: its answer came with the page.
  void awaitStartupAnswers().then(() =>
    createRoot(root).render(
      <StrictMode>
        <App />
      </StrictMode>,
    ),
  );
}
