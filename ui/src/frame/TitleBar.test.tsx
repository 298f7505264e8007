import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { installFakeBridge } from '../testing/fakeBridge';
import { TitleBar } from './TitleBar';

describe('TitleBar', () => {
  it('says demo mode outside the shell and does nothing there', async () => {
    const close = vi.spyOn(window, 'close').mockImplementation(() => {});
    const warn = vi.spyOn(console, 'warn');
    render(<TitleBar />);
    expect(screen.getByText('DEMO MODE · UI ПРЕДПРОСМОТР')).toBeTruthy();
    for (const name of ['Свернуть', 'Развернуть', 'Закрыть']) fireEvent.click(screen.getByRole('button', { name }));
    // A bridge that turns up later sees none of those clicks, and the page's own window stays.
    const fake = installFakeBridge();
    fireEvent.click(screen.getByRole('button', { name: 'Свернуть' }));
    await waitFor(() => expect(fake.windowCalls).toEqual(['minimize']));
    expect(close).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
    expect(screen.getByRole('banner')).toBeTruthy();
    close.mockRestore();
    warn.mockRestore();
  });

  it('asks for a drag on every press (buttons and other mouse buttons too); the buttons still act on a click', async () => {
    const fake = installFakeBridge();
    render(<TitleBar />);
    const bar = screen.getByRole('banner');
    expect(screen.getByText('v0.1.0 · RELEASE CANDIDATE')).toBeTruthy();
    expect(bar.getAttribute('data-hadrel-drag-region')).toBe('true');

    fireEvent.mouseDown(bar, { button: 0 });
    fireEvent.mouseDown(screen.getByText('Hadrel'), { button: 0 });
    fireEvent.mouseDown(bar, { button: 2 });
    fireEvent.mouseDown(screen.getByRole('button', { name: 'Свернуть' }), { button: 0 });
    await waitFor(() => expect(fake.windowCalls).toEqual(Array(4).fill('startDragging')));

    for (const name of ['Свернуть', 'Развернуть', 'Закрыть']) fireEvent.click(screen.getByRole('button', { name }));
    await waitFor(() => expect(fake.windowCalls.slice(4)).toEqual(['minimize', 'toggleMaximize', 'close']));
  });

  it('toggles maximise on a double press of the bar itself only', async () => {
    const fake = installFakeBridge();
    render(<TitleBar />);
    fireEvent.doubleClick(screen.getByText('Hadrel'));
    fireEvent.doubleClick(screen.getByRole('button', { name: 'Развернуть' }));
    // Window actions reach the bridge in the order they were asked for: once a later click's
    // action is there, any the double presses above asked for would be there before it.
    fireEvent.click(screen.getByRole('button', { name: 'Свернуть' }));
    await waitFor(() => expect(fake.windowCalls).toContain('minimize'));
    expect(fake.windowCalls).toEqual(['minimize']);
    fireEvent.doubleClick(screen.getByRole('banner'));
    await waitFor(() => expect(fake.windowCalls).toEqual(['minimize', 'toggleMaximize']));
  });
});
