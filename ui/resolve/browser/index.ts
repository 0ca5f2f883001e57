export { browserBridgeState, browserInstallBridge, browserPrepareLayersDir, browserResolveStatus } from './bridgeSetup';
export { buildJobText } from './jobText';
export { jobField, numberOrNull, parseHeartbeat, parseKeyValues } from './keyValues';
export { browserSendJob } from './sendJob';
export { readFolderText, sharedResolveFolder, type SharedFolder } from './sharedFolder';
