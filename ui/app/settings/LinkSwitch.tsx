export function LinkSwitch({ on, onChange, label }: { on: boolean; onChange: (on: boolean) => void; label: string }) {
  return (
    <button type="button" role="switch" aria-checked={on} aria-label={label} className={`link-switch${on ? ' is-on' : ''}`}
      onClick={() => onChange(!on)}>
      <span className="link-switch-knob" />
    </button>
  );
}
