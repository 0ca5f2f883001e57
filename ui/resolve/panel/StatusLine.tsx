// A bordered line with a round coloured dot before its content.
export type DotColor = 'green' | 'warning' | 'red' | 'faint' | 'pulse';

export function StatusLine({ dot, children }: { dot: DotColor; children: React.ReactNode }) {
  return (
    <div className="resolve-status" data-dot={dot}>
      <span className={`resolve-dot is-${dot}`} aria-hidden="true" />
      <div className="resolve-status-body">{children}</div>
    </div>
  );
}
