import type { Timeline } from '../app/store/projectModel';

export interface KeyframeWorkload {
  duration: number;
  timelines: Timeline[];
}
export function buildKeyframeWorkload(duration?: number): KeyframeWorkload;
export function evaluateKeyframeFrame(G: typeof import('../gauges'), workload: KeyframeWorkload, t: number): number;
export function keyframeBench(
  G: typeof import('../gauges'), frames?: number, rounds?: number,
): { usPerFrame: number; frames: number; rounds: number; finite: boolean };
