// The looks carousel's geometry: cards 62 % of the width, centres 40 % apart,
// turned and dimmed by their distance from the centre.
export const CARD_WIDTH = 0.62;
export const CARD_SPACING = 0.4;
export const DRAG_START_PX = 4;
export const DRAG_STEP_PX = 24;

export interface CardLook {
  transform: string;
  zIndex: number;
  filter: string;
}

export function cardLook(t: number): CardLook {
  const L = Math.max(-1, Math.min(1, t));
  const a = Math.abs(L);
  return {
    transform: `perspective(700px) translateZ(${-a * 90}px) rotateY(${-L * 50}deg)`,
    zIndex: 50 - Math.round(Math.abs(t) * 10),
    filter: `brightness(${1 - a * 0.4})`,
  };
}

// Distance of card `index` from the centre, in card spacings.
export const cardOffset = (index: number, scrollLeft: number, width: number) =>
  width > 0 ? index - scrollLeft / (CARD_SPACING * width) : index;

export const scrollFor = (index: number, width: number) => index * CARD_SPACING * width;

export function nearestCard(scrollLeft: number, width: number, count: number): number {
  if (!(width > 0) || count === 0) return 0;
  return Math.max(0, Math.min(count - 1, Math.round(scrollLeft / (CARD_SPACING * width))));
}

// A drag that ends on the card it started from, after more than 24 pixels,
// moves one card in its direction.
export function cardAfterDrag(start: number, ended: number, dx: number, count: number): number {
  if (ended === start && Math.abs(dx) > DRAG_STEP_PX) return Math.max(0, Math.min(count - 1, start + (dx < 0 ? 1 : -1)));
  return ended;
}
