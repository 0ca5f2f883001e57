// The shell's plugin operations as the page calls them: one place to adjust
// when their call forms change.
import { convertFileSrc, convertMediaSrc, invoke, isMediaPath } from './bridge/core';
import type { DialogOptions } from './commandTypes';

export function pluginOpenDialog(options: DialogOptions): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('plugin:dialog|open', { ...options });
}

export function pluginSaveDialog(options: DialogOptions): Promise<string | null> {
  const { title, filters, defaultPath } = options;
  return invoke<string | null>('plugin:dialog|save', { title, filters, defaultPath });
}

export async function pluginAskYesNo(message: string): Promise<boolean> {
  const answer = await invoke<unknown>('plugin:dialog|message', { message, kind: 'warning', buttons: 'YesNo' });
  return answer === true;
}

export async function pluginOpenUrl(url: string): Promise<void> {
  await invoke('plugin:opener|open_url', { url });
}

export async function pluginRevealItem(path: string): Promise<void> {
  await invoke('plugin:opener|reveal_item_in_dir', { path });
}

export function pluginFileSrc(path: string): string {
  return isMediaPath(path) ? convertMediaSrc(path) : convertFileSrc(path);
}

export function pluginResolveDirectory(directory: 'home' | 'document' | 'appData' | 'appCache'): Promise<string> {
  return invoke<string>('plugin:path|resolve_directory', { directory });
}
