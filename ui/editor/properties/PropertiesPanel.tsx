// The right-hand column: one gauge's inspector or the several-gauges panel,
// contained so one gauge's failure does not take the window down.
import { Component, type ReactNode } from 'react';
import { useAppStore } from '../../app/store';
import { GaugeInspector } from './GaugeProperties';
import { MultiSelectionPanel } from './MultiSelectionPanel';

export class InspectorErrorBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  componentDidCatch(error: unknown): void {
    console.error('inspector failed:', error);
  }

  render(): ReactNode {
    if (this.state.failed) return <p className="insp-empty">Couldn't render inspector for this gauge.</p>;
    return this.props.children;
  }
}

export function InspectorPanel() {
  const several = useAppStore((s) => s.selectedIds.length > 1);
  const primary = useAppStore((s) => s.selectedId);
  return (
    <InspectorErrorBoundary key={primary ?? ''}>
      {several ? <MultiSelectionPanel /> : <GaugeInspector />}
    </InspectorErrorBoundary>
  );
}
