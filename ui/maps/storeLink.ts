// Hands the settings' CARTO key to the tile loader, now and on every change.
import { linkStoreCollaborators, useAppStore } from '../app/store';
import { setMapCartoKey } from './tileLoader';

linkStoreCollaborators({ setMapCartoKey });
setMapCartoKey(useAppStore.getState().cartoKey);
