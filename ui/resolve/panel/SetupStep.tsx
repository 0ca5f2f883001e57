// One numbered setup step; a filled check mark once it is done.
import { Check } from 'lucide-react';

export function SetupStep({ number, done, children }: { number: number; done: boolean; children: React.ReactNode }) {
  return (
    <div className={`resolve-step${done ? ' is-done' : ''}`}>
      <span className="resolve-step-mark" aria-label={done ? `Step ${number}, done` : `Step ${number}`}>
        {done ? <Check size={12} strokeWidth={3} /> : number}
      </span>
      <div className="resolve-step-body">{children}</div>
    </div>
  );
}
