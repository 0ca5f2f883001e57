// A page of the browser editor's real modules for the browser test to drive.
import { invokeCommand } from '../../app/commands';
import { errorText } from '../../app/commandTypes';
import { getBrowserFile, registerBrowserFile } from '../../app/browser/browserFiles';
import { isDesktop, isWeb } from '../../app/platform';
import { typedColor } from '../../app/controls/ColorInput';
import { encodeInPage } from './h264Road';

const probe = {
  isWeb,
  isDesktop,
  async call(command: string, args?: Record<string, unknown>) {
    try {
      return { ok: true, value: await invokeCommand(command, args) };
    } catch (error) {
      return { ok: false, error: errorText(error) };
    }
  },
  async drop(name: string, text: string) {
    return registerBrowserFile(new File([text], name, { lastModified: 1234 }));
  },
  typedColor,
  encodeInPage,
  async dropFetched(url: string, name: string) {
    const blob = await (await fetch(url)).blob();
    return registerBrowserFile(new File([blob], name));
  },
  async read(path: string) {
    return (await getBrowserFile(path)).text();
  },
};

(window as unknown as { probe: typeof probe }).probe = probe;
document.title = 'probe ready';
