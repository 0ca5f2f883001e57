// The top bar's one message at a time: success fades, errors stay.
import { create } from 'zustand';

export interface TopBarToast {
  text: string;
  error: boolean;
  detail?: string;
  id: number;
}

const SUCCESS_MS = 2500;
let counter = 0;

export const useTopBarMessage = create<{ toast: TopBarToast | null }>()(() => ({ toast: null }));

export function showMessage(text: string, error = false, detail?: string): void {
  const id = ++counter;
  useTopBarMessage.setState({ toast: { text, error, detail, id } });
  if (!error) {
    setTimeout(() => {
      if (useTopBarMessage.getState().toast?.id === id) useTopBarMessage.setState({ toast: null });
    }, SUCCESS_MS);
  }
}

export function dismissMessage(): void {
  useTopBarMessage.setState({ toast: null });
}
