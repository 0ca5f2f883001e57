// A look-ahead distance read from a gauge file: used only when it is a
// positive finite number, and bounded so that a huge value cannot make a
// renderer cut its view into millions of pieces.
export const LOOKAHEAD_MAX_M = 100_000;

export function boundedLookahead(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.min(value, LOOKAHEAD_MAX_M) : null;
}
