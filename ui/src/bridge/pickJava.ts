import { isInShell } from './shell';

export const SAMPLE_JAVA_PATH = 'C:\\Program Files\\Java\\jdk-21\\bin\\java.exe';
export const JAVA_DIALOG_TITLE = 'Выберите java.exe';

let dialogModule: Promise<typeof import('./dialog')> | null = null;

function loadDialog() {
  dialogModule ??= import('./dialog').catch((failure: unknown) => {
    dialogModule = null;
    throw failure;
  });
  return dialogModule;
}

/** Asks the user for a java executable; outside the shell answers the sample path. */
export async function pickJavaExecutable(): Promise<string | null> {
  if (!isInShell()) return SAMPLE_JAVA_PATH;
  try {
    const dialog = await loadDialog();
    return await dialog.openFileDialog(JAVA_DIALOG_TITLE);
  } catch (failure) {
    console.warn('[hadrel] dialog failed', failure);
    return null;
  }
}
