// The gauge catalogue, model, images and keyframes. Importing it links the
// gauge model into the store.
import './storeLinks';

export * from './catalogue/channels';
export * from './catalogue/gaugeKinds';
export * from './catalogue/icons';
export * from './catalogue/variants';
export * from './images/iconRaster';
export * from './images/imageCache';
export * from './keyframes/animColor';
export * from './keyframes/clips';
export * from './keyframes/ease';
export * from './keyframes/keys';
export * from './model/gaugeFactory';
export * from './model/gaugeSize';
export * from './model/looks';
export * from './model/relayout';
export * from './model/variantSets';
export * from './model/zonesAndDecimals';
export * from './pixels/pixelPlatform';
