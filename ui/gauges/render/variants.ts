// One renderer per variant; an unknown variant draws nothing.
import type { Gauge } from '../../app/store/projectModel';
import type { Ctx2D } from '../draw/context';
import {
  drawActivityTrail, drawCompletion, drawIncline, drawPositiveNegative, drawValueInRange, drawVario,
} from '../renderers/bars';
import {
  drawCircular, drawGlowingDial, drawNeedleDial, drawPowerRing, drawSportDial, drawTilt,
} from '../renderers/dials';
import { drawCustom } from '../renderers/custom';
import { drawClimbProfile } from '../renderers/graphs/climbProfile';
import { drawScope } from '../renderers/graphs/scope';
import { drawTrace } from '../renderers/graphs/trace';
import { drawVsDistance, drawVsTime } from '../renderers/graphs/vsTime';
import { drawLapDelta, drawLapList, drawLapTimer } from '../renderers/laps';
import { drawPath, drawPathCompass } from '../renderers/maps/path';
import { drawPath3d } from '../renderers/maps/path3d';
import { drawPlace } from '../renderers/maps/place';
import { drawPathRadar } from '../renderers/maps/radar';
import { drawMini } from '../renderers/mini';
import { drawCompass, drawFrictionCircle, drawGForcePlot, drawHeading, drawHorizon, drawTape } from '../renderers/motion';
import { drawImage, drawText } from '../renderers/textImage';
import { drawZoneArc, drawZoneBar, drawZoneDashboard, drawZonePills, drawZoneReadout } from '../renderers/zones';
import type { RenderEnv } from './renderEnv';

export type Renderer = (ctx: Ctx2D, gauge: Gauge, env: RenderEnv) => void;

export const VARIANT_RENDERERS: Readonly<Record<string, Renderer>> = {
  mini: drawMini,
  completion: drawCompletion,
  positiveNegative: drawPositiveNegative,
  valueInRange: drawValueInRange,
  vario: drawVario,
  incline: drawIncline,
  activityTrail: drawActivityTrail,
  circular: drawCircular,
  arcDial: drawCircular,
  glowingDial: drawGlowingDial,
  needleDial: drawNeedleDial,
  sportDial: drawSportDial,
  powerRing: drawPowerRing,
  tilt: drawTilt,
  vsTime: drawVsTime,
  vsDistance: drawVsDistance,
  scope: drawScope,
  trace: drawTrace,
  climbProfile: drawClimbProfile,
  path: drawPath,
  pathCompass: drawPathCompass,
  pathRadar: drawPathRadar,
  path3d: drawPath3d,
  place: drawPlace,
  compass: drawCompass,
  heading: drawHeading,
  tape: drawTape,
  frictionCircle: drawFrictionCircle,
  gForcePlot: drawGForcePlot,
  horizon: drawHorizon,
  zonePills: drawZonePills,
  zoneBar: drawZoneBar,
  zoneArc: drawZoneArc,
  zoneDashboard: drawZoneDashboard,
  zoneReadout: drawZoneReadout,
  lapTimer: drawLapTimer,
  lapDelta: drawLapDelta,
  lapList: drawLapList,
  text: drawText,
  image: drawImage,
  custom: drawCustom,
};

const renderers = new Map(Object.entries(VARIANT_RENDERERS));

export function drawVariant(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const renderer = renderers.get(gauge.variant);
  if (renderer) renderer(ctx, gauge, env);
}
