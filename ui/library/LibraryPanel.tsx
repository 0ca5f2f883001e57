// The side panel's "Library" tab: layouts above the gauge picker.
import { ProfilesPanel } from '../editor/profiles/ProfilesPanel';
import { GaugeLibrary } from './GaugeLibrary';
import './library.css';

export function LibraryPanel() {
  return (
    <div className="library-panel">
      <ProfilesPanel />
      <GaugeLibrary />
    </div>
  );
}
