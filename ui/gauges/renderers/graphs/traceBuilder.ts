import { createPath } from '../../pixels/pixelPlatform';

// A polyline and the area under it, built point by point; NaN values break it
// into runs, each with its own closed area.
export class TraceBuilder {
  readonly path: Path2D;
  readonly area: Path2D;
  readonly xs: number[] = [];
  readonly ys: number[] = [];
  readonly starts: boolean[] = [];
  open = false;
  lastX = -Infinity;
  private runStartX = 0;

  constructor(readonly base: number, makePath: () => Path2D = createPath) {
    this.path = makePath();
    this.area = makePath();
  }

  add(x: number, y: number): void {
    if (this.open && x - this.lastX < 0.5) return;
    if (!this.open) {
      this.path.moveTo(x, y);
      this.area.moveTo(x, this.base);
      this.area.lineTo(x, y);
      this.runStartX = x;
      this.open = true;
      this.starts.push(true);
    } else {
      this.path.lineTo(x, y);
      this.area.lineTo(x, y);
      this.starts.push(false);
    }
    this.xs.push(x);
    this.ys.push(y);
    this.lastX = x;
  }

  gap(): void {
    if (!this.open) return;
    this.area.lineTo(this.lastX, this.base);
    this.area.lineTo(this.runStartX, this.base);
    this.area.closePath();
    this.open = false;
  }

  yAt(x: number): number | null {
    const n = this.xs.length;
    if (n === 0) return null;
    const xs = this.xs;
    if (x <= xs[0]) return xs[0] - x <= 1 ? this.ys[0] : null;
    if (x >= xs[n - 1]) return x - xs[n - 1] <= 1 ? this.ys[n - 1] : null;
    let lo = 0;
    let hi = n - 1;
    while (hi - lo > 1) {
      const mid = (lo + hi) >>> 1;
      if (xs[mid] <= x) lo = mid;
      else hi = mid;
    }
    if (!this.starts[hi]) {
      const f = xs[hi] === xs[lo] ? 0 : (x - xs[lo]) / (xs[hi] - xs[lo]);
      return this.ys[lo] + (this.ys[hi] - this.ys[lo]) * f;
    }
    if (x - xs[lo] <= 1) return this.ys[lo];
    if (xs[hi] - x <= 1) return this.ys[hi];
    return null;
  }
}
