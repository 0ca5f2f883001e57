// The 2D contexts the renderers draw on: the page's canvases, offscreen
// canvases, and the Node canvas of the tests (which has the same API).
export type Ctx2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}
