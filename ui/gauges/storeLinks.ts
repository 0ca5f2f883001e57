// Hands the store the gauge model's operations it calls back.
import { linkStoreCollaborators } from '../app/store/collaborators';
import { channelAvailable } from './catalogue/channels';
import { clearImageCache } from './images/imageCache';
import { applyLook, applyValueDefaults } from './model/looks';
import { relayoutGauges } from './model/relayout';
import { UNTITLED_KINDS } from './model/variantSets';

linkStoreCollaborators({ relayoutGauges, applyLook, applyValueDefaults, channelAvailable, untitledKinds: UNTITLED_KINDS, clearImageCache });
