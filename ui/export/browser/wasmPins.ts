// Written by scripts/build-ffmpeg-folder.mjs --pin from the installed encoder packages.
export const WASM_PINS = {
  'worker.js': 'feff0ac937ea225e997e1fae997a74f8b8d572423a526da59eb56624b1f3cde7',
  'const.js': '9e3bc9dd84781c81daf459e2c46eeec815edac35089832681d9a9a0f383060d0',
  'errors.js': '619310d7ef5fe5fefa0a31927db862b7c291713cfef4d71753fa8aafd18f4db6',
  'ffmpeg-core.js': '67a48f11645f85439f3fde4f2119042c16b374b910206b7a7a24f342e28dcae3',
  'ffmpeg-core.wasm': '9f57947a5bd530d8f00c5b3f2cb2a3492faa7e5d823315342d6a8656d0a6b7b7',
} as const;
