export { createCompressPool, type CompressPool, type CompressResult } from './compressPool';
