import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { installFakeBridge } from '../testing/fakeBridge';
import { TitleBar } from './TitleBar';

const settle = () => new Promise((resolve) => setTimeout(resolve, 20));

describe('TitleBar', () => {
  it('says demo mode outside the shell and does nothing there', async () => {
    render(<TitleBar />);
    expect(screen.getByText('DEMO MODE · UI ПРЕДПРОСМОТР')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Закрыть' }));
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
    fireEvent.doubleClick(screen.getByRole('banner'));
    await waitFor(() => expect(fake.windowCalls).toContain('toggleMaximize'));
    await settle();
    expect(fake.windowCalls).toEqual(['toggleMaximize']);
  });
});
