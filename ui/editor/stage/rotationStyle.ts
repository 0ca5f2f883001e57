import type { CSSProperties } from 'react';
import type { Gauge } from '../../app/store';
import { type Box, rotationOf } from './geometry/box';

const pct = (v: number) => `${v * 100}%`;

// A box placed in the frame and rotated with its gauge about the layout centre.
export function rotationStyle(g: Gauge | undefined, box: Box): CSSProperties {
  const style: CSSProperties = { left: pct(box.x), top: pct(box.y), width: pct(box.w), height: pct(box.h) };
  const deg = g ? rotationOf(g) : 0;
  if (g && deg) {
    const cx = g.layout.x + g.layout.w / 2;
    const cy = g.layout.y + g.layout.h / 2;
    style.transform = `rotate(${deg}deg)`;
    style.transformOrigin = `${box.w ? ((cx - box.x) / box.w) * 100 : 50}% ${box.h ? ((cy - box.y) / box.h) * 100 : 50}%`;
  }
  return style;
}

export { pct };
