import type { ButtonHTMLAttributes, ReactNode } from 'react';

export interface IconButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'children'> {
  label: string;
  shortcut?: string;
  pressed?: boolean;
  danger?: boolean;
  children: ReactNode;
}

export function iconButtonTooltip(label: string, shortcut?: string): string {
  return shortcut ? `${label} (${shortcut})` : label;
}

export function IconButton({ label, shortcut, pressed, danger, children, className, ...rest }: IconButtonProps) {
  return (
    <button
      type="button"
      {...rest}
      className={['tl-icon-btn', danger ? 'is-danger' : '', className ?? ''].filter(Boolean).join(' ')}
      aria-label={label}
      title={iconButtonTooltip(label, shortcut)}
      aria-pressed={pressed === undefined ? undefined : pressed}
    >
      {children}
    </button>
  );
}
