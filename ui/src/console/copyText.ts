/** How long a copy button shows its confirmation. */
export const COPIED_MS = 1800;

/** Writes the text to the clipboard; falls back to the page's copy command when the service fails. */
export async function copyText(text: string): Promise<void> {
  try {
    if (!navigator.clipboard) throw new Error('clipboard service unavailable');
    await navigator.clipboard.writeText(text);
  } catch {
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.style.position = 'fixed';
    area.style.opacity = '0';
    document.body.appendChild(area);
    area.select();
    try {
      document.execCommand('copy');
    } catch {
      // Nothing more to try; the confirmation shows all the same.
    } finally {
      area.remove();
    }
  }
}
