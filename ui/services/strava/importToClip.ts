// Importing one activity as a source synced to the clip, with the text to
// show when it did not come in.
import { useAppStore } from '../../app/store';
import { importStravaActivity } from '../../editor/importing/useImport';
import type { Span } from '../../telemetry/sync';

export const IMPORT_FAILED = "That activity didn't import. Try again.";

// Null once the activity is a source, else the message for the user.
export async function importToClip(id: string | number, clip: Span | null): Promise<string | null> {
  const result = await importStravaActivity(String(id), clip);
  if (result.ok) return null;
  const message = useAppStore.getState().importError?.message;
  return message ? message.replace(/^Error: /, '') : IMPORT_FAILED;
}
