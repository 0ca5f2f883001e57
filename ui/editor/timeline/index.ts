import './timeline.css';
export { ClipTimeline } from './ClipTimeline';
export { ClipPanel } from './ClipPanel';
export { useEnsureTimelines } from './useEnsureTimelines';
