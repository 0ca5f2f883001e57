// The layouts the store holds: the built-ins rebuilt from the catalogues,
// then the user's saved ones.
import { listProfiles } from '../../app/commands';
import type { Profile } from '../../app/store/projectModel';
import { builtinLooks } from './builtinLooks';
import { builtinProfiles } from './builtinProfiles';

export const builtinLayouts = (): Profile[] => [...builtinProfiles(), ...builtinLooks()];

export function isSavedLayout(raw: unknown): boolean {
  if (!raw || typeof raw !== 'object') return false;
  const p = raw as { builtin?: unknown; id?: unknown };
  return p.builtin !== true && !(typeof p.id === 'string' && p.id.startsWith('builtin.'));
}

// Saved layouts come from the disk; a failure leaves just the built-ins.
export async function loadLayouts(list: () => Promise<unknown[]> = listProfiles): Promise<unknown[]> {
  let saved: unknown[] = [];
  try {
    const answer = await list();
    if (Array.isArray(answer)) saved = answer.filter(isSavedLayout);
  } catch {
    saved = [];
  }
  return [...builtinLayouts(), ...saved];
}
