/**
 * The text shown for a failed call: an Error's message, the `message` of any other object that has
 * one (the back end's {code, message}), or the value itself as text (the shell's plain refusals).
 */
export function errorText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  if (typeof failure === 'object' && failure !== null && 'message' in failure) {
    return String((failure as { message: unknown }).message);
  }
  return String(failure);
}
