import { Info } from 'lucide-react';

export function InfoTip({ text }: { text: string }) {
  return (
    <span className="tl-info-tip" tabIndex={0} role="img" aria-label={text} title={text}>
      <Info size={12} aria-hidden="true" />
    </span>
  );
}
