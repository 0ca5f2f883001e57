// The interface's two variable fonts, carried with the page in every subset
// they ship.
import '@fontsource-variable/inter';
import '@fontsource-variable/jetbrains-mono';
import './georgia.css';

export const SANS_FONT = 'Inter Variable';
export const MONO_FONT = 'JetBrains Mono Variable';
