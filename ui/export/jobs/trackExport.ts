// Usage events do not exist yet; the job runner already reports through here
// so that they only need filling in.
export type ExportEventProps = Record<string, string | number | boolean>;

export async function trackExport<T>(_props: ExportEventProps, run: () => Promise<T>): Promise<T> {
  return run();
}
