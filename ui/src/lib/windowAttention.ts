/**
 * Marks the document with data-away="true" while the window is hidden or has lost the focus (the
 * game is in front), so that the stylesheet can pause the endless animations there. Returns the
 * function that stops watching.
 */
export function watchWindowAttention(doc: Document = document, win: Window = window): () => void {
  const update = () => {
    const away = doc.visibilityState === 'hidden' || !doc.hasFocus();
    doc.documentElement.dataset.away = String(away);
  };
  update();
  win.addEventListener('focus', update);
  win.addEventListener('blur', update);
  doc.addEventListener('visibilitychange', update);
  return () => {
    win.removeEventListener('focus', update);
    win.removeEventListener('blur', update);
    doc.removeEventListener('visibilitychange', update);
    delete doc.documentElement.dataset.away;
  };
}
