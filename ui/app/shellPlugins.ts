// The shell's plugin operations as the page calls them. One place to adjust
// when the bridge grows named helpers for them.
import { convertFileSrc, invoke } from './bridge/core';
import type { DialogOptions } from './commandTypes';

export function pluginOpenDialog(options: DialogOptions): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('plugin:dialog|open', { options });
}

export function pluginSaveDialog(options: DialogOptions): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', { options });
}

export async function pluginAskYesNo(message: string): Promise<boolean> {
  const answer = await invoke<unknown>('plugin:dialog|ask', { message, kind: 'warning', yesLabel: 'Yes', noLabel: 'No' });
  return answer === true || answer === 'Yes';
}

export function pluginMessage(message: string, kind: 'info' | 'warning' | 'error' = 'info'): Promise<unknown> {
  return invoke('plugin:dialog|message', { message, kind });
}

export async function pluginOpenUrl(url: string): Promise<void> {
  await invoke('plugin:opener|open_url', { url });
}

export async function pluginRevealItem(path: string): Promise<void> {
  await invoke('plugin:opener|reveal_item_in_dir', { path });
}

export function pluginFileSrc(path: string): string {
  return convertFileSrc(path);
}
