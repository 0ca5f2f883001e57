// Choosing a picture for a gauge: stored in the gauge as a data URL.
import { readBinaryFile } from '../../../app/commands';
import { mimeForPath, pickImageFile, toDataUrl } from '../../../app/dialogs';
import { FormRow } from '../../../app/controls';
import { IMAGE_TOO_BIG, MAX_IMAGE_BYTES } from '../logic/gaugeActions';
import { useGaugeEdit } from '../editContext';

export async function readImage(path: string): Promise<{ ok: true; url: string } | { ok: false; title: string; detail?: string }> {
  try {
    const bytes = await readBinaryFile(path);
    if (bytes.byteLength > MAX_IMAGE_BYTES) return { ok: false, title: IMAGE_TOO_BIG };
    return { ok: true, url: toDataUrl(bytes, mimeForPath(path)) };
  } catch (error) {
    return { ok: false, title: "Couldn't load that image", detail: error instanceof Error ? error.message : String(error) };
  }
}

export function ImageField({ label, value, onChange }: { label: string; value: string | undefined; onChange: (url: string | undefined) => void }) {
  const { notify } = useGaugeEdit();
  const choose = async () => {
    const path = await pickImageFile();
    if (!path) return;
    const read = await readImage(path);
    if (read.ok) onChange(read.url);
    else notify(read.title, read.detail);
  };
  return (
    <FormRow label={label}>
      <span className="insp-image">
        {value ? <img src={value} alt="" className="insp-image-preview" /> : <span className="insp-image-none">None</span>}
        <button type="button" className="tl-btn" onClick={() => void choose()}>{value ? 'Replace…' : 'Choose…'}</button>
        {value ? <button type="button" className="tl-btn" onClick={() => onChange(undefined)}>Remove</button> : null}
      </span>
    </FormRow>
  );
}
