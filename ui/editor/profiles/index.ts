export { applyProfileFrom, type ApplyVia } from './applyProfile';
export { gaugesSnapshot, isProfileModified, profileBaselines } from './baselines';
export { builtinLooks, lookItemGauge, mergeStyle } from './builtinLooks';
export { builtinProfiles } from './builtinProfiles';
export { builtinLayouts, loadLayouts } from './loadProfiles';
export { ProfilesPanel } from './ProfilesPanel';
