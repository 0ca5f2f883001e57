import { X } from 'lucide-react';
import { IconButton } from './IconButton';

export interface InlineAlertProps {
  title: string;
  hint?: string;
  detail?: string;
  onDismiss?: () => void;
}

export function InlineAlert({ title, hint, detail, onDismiss }: InlineAlertProps) {
  return (
    <div className="tl-alert" role="alert">
      <div className="tl-alert-text">
        <div className="tl-alert-title">{title}</div>
        {hint ? <div className="tl-alert-hint">{hint}</div> : null}
        {detail ? (
          <details className="tl-alert-details">
            <summary>Details</summary>
            <pre className="tl-alert-detail">{detail}</pre>
          </details>
        ) : null}
      </div>
      {onDismiss ? (
        <IconButton label="Dismiss" onClick={onDismiss}>
          <X size={14} aria-hidden="true" />
        </IconButton>
      ) : null}
    </div>
  );
}
