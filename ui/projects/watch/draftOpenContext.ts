// The browser editor opens drafts through its own projects; the shell hands
// its handler down to the drafts section and the toast.
import { createContext, useContext } from 'react';
import type { OpenDraftHandler } from './draftActions';

export const DraftOpenContext = createContext<OpenDraftHandler | undefined>(undefined);
export const useDraftOpener = () => useContext(DraftOpenContext);
