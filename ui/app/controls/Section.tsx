import { ChevronDown, ChevronRight } from 'lucide-react';
import { type ReactNode, useId } from 'react';
import { InfoTip } from './InfoTip';
import { Toggle } from './Toggle';
import { usePersistentToggle } from './usePersistentToggle';

export interface SectionToggle {
  value: boolean;
  onChange: (value: boolean) => void;
  label?: string;
}
export interface SectionProps {
  title: string;
  icon?: ReactNode;
  badge?: ReactNode;
  collapsible?: boolean;
  defaultOpen?: boolean;
  id?: string;
  toggle?: SectionToggle;
  info?: string;
  children?: ReactNode;
}

export function Section({ title, icon, badge, collapsible, defaultOpen = true, id, toggle, info, children }: SectionProps) {
  const [open, flip] = usePersistentToggle(collapsible ? `tl.section.${id ?? title}` : null, defaultOpen);
  const bodyId = `sec-${useId().replace(/:/g, '')}`;
  const isOpen = collapsible ? open : true;
  const showBody = isOpen && (!toggle || toggle.value);
  const heading = (
    <>
      {collapsible ? (open ? <ChevronDown size={12} aria-hidden="true" /> : <ChevronRight size={12} aria-hidden="true" />) : null}
      {icon}
      <span className="tl-section-title">{title}</span>
    </>
  );
  return (
    <section className="tl-section">
      <header className="tl-section-header">
        {collapsible ? (
          <button type="button" className="tl-section-disclosure" aria-expanded={open} aria-controls={bodyId} onClick={flip}>
            {heading}
          </button>
        ) : (
          <div className="tl-section-disclosure">{heading}</div>
        )}
        {info ? <InfoTip text={info} /> : null}
        {badge ? <span className="tl-section-badge">{badge}</span> : null}
        {toggle ? (
          <Toggle value={toggle.value} onChange={toggle.onChange} label={toggle.label ?? `Show ${title.toLowerCase()}`} />
        ) : null}
      </header>
      {showBody ? (
        <div className="tl-section-body" id={bodyId}>
          {children}
        </div>
      ) : null}
    </section>
  );
}

export interface AdvancedSectionProps {
  id?: string;
  label?: string;
  children?: ReactNode;
}

export function AdvancedSection({ id, label = 'Advanced', children }: AdvancedSectionProps) {
  const [open, flip] = usePersistentToggle(id ? `tl.adv.${id}` : null, false);
  return (
    <div className="tl-advanced">
      <button type="button" className="tl-advanced-toggle" aria-expanded={open} onClick={flip}>
        {open ? <ChevronDown size={12} aria-hidden="true" /> : <ChevronRight size={12} aria-hidden="true" />}
        {label}
      </button>
      {open ? <div className="tl-advanced-body">{children}</div> : null}
    </div>
  );
}
