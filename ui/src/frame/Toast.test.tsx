import { screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { renderWithContext } from '../testing/renderWithContext';
import { Toast } from './Toast';

describe('Toast', () => {
  it.each([
    ['success', 'Настройки сохранены', false],
    ['error', 'Ошибка запуска: Игра уже запущена', true],
  ] as const)('a %s toast shows its own icon and colour', (tone, text, errorIcon) => {
    renderWithContext(<Toast />, { toast: text, toastTone: tone });
    const box = screen.getByRole('status');
    expect(box.textContent).toBe(text);
    expect(box.dataset.tone).toBe(tone);
    expect(screen.queryByTestId('toast-error-icon') !== null).toBe(errorIcon);
    expect(box.className.includes('text-accent-bright')).toBe(!errorIcon);
  });
});
