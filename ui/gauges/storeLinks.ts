// Hands the store the gauge model's operations it calls back.
import { linkStoreCollaborators } from '../app/store/collaborators';
import { channelAvailable } from './catalogue/channels';
import { importGaugeLeniently } from './files/importGauge';
import { clearImageCache } from './images/imageCache';
import { applyLook, applyValueDefaults } from './model/looks';
import { relayoutGauges } from './model/relayout';
import { UNTITLED_KINDS } from './model/variantSets';

linkStoreCollaborators({
  relayoutGauges, applyLook, applyValueDefaults, channelAvailable, untitledKinds: UNTITLED_KINDS, clearImageCache,
  // Stored layouts and saved gauges are read leniently: strict reading at
  // every start would drop their images and pull them into the frame, and
  // the next save would write that back.
  importGauge: importGaugeLeniently,
});
