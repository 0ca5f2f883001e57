export { LibraryPanel } from './LibraryPanel';
export { GaugeLibrary } from './GaugeLibrary';
export { GaugeCard, CHECKERBOARD_STYLE } from './GaugeCard';
export { CATEGORY_LABELS, listKinds } from './kindFilter';
export { PLACE_STEP } from './placement';
