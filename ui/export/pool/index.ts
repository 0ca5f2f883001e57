export { createCompressPool, type CompressPool, type CompressResult, type FrameBatch } from './compressPool';
