import { afterEach, describe, expect, it, vi } from 'vitest';
import { watchWindowAttention } from './windowAttention';

describe('watchWindowAttention', () => {
  let stop: (() => void) | undefined;
  afterEach(() => stop?.());

  it('marks the document away while the window is unfocused or hidden, and back again', () => {
    const focus = vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    let visibility: DocumentVisibilityState = 'visible';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    stop = watchWindowAttention();
    const away = () => document.documentElement.dataset.away;
    expect(away()).toBe('false');

    focus.mockReturnValue(false);
    window.dispatchEvent(new Event('blur'));
    expect(away()).toBe('true');
    focus.mockReturnValue(true);
    window.dispatchEvent(new Event('focus'));
    expect(away()).toBe('false');

    visibility = 'hidden';
    document.dispatchEvent(new Event('visibilitychange'));
    expect(away()).toBe('true');

    stop();
    stop = undefined;
    expect(away()).toBeUndefined();
  });
});
