// Loaded on first use by pickJavaExecutable(): the shell's native open-file dialog.
import { shellBridge } from './shell';

/** One file, no folders, no filter: the path chosen, or null when the user cancels. */
export async function openFileDialog(title: string): Promise<string | null> {
  const path = await shellBridge().openFile({ title });
  return typeof path === 'string' ? path : null;
}
