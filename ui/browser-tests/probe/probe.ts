// A page of the browser editor's real modules for the browser test to drive.
import { invokeCommand } from '../../app/commands';
import { errorText } from '../../app/commandTypes';
import { getBrowserFile, registerBrowserFile } from '../../app/browser/browserFiles';
import { isDesktop, isWeb } from '../../app/platform';
import { typedColor } from '../../app/controls/ColorInput';
import { createGauge } from '../../gauges';
import { makeRenderEnv } from '../../gauges/render';
import { gaugeInkBounds } from '../../editor/stage/inkBounds';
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
  // Ink bounds of a fresh gauge of a kind, with layout and style overrides.
  inkBounds(kind: string, variant: string, layout: object, style: object, extra: object = {}) {
    const base = createGauge(kind, 'metric', { variant });
    const gauge = { ...base, ...extra, layout: { ...base.layout, ...layout }, style: { ...base.style, ...style } };
    const env = makeRenderEnv({ W: 1920, H: 1080, t: 0, unitSystem: 'metric', duration: 10, sources: [], editing: true });
    return { ink: gaugeInkBounds(gauge, env), layout: gauge.layout };
  },
  async read(path: string) {
    return (await getBrowserFile(path)).text();
  },
};

(window as unknown as { probe: typeof probe }).probe = probe;
document.title = 'probe ready';
