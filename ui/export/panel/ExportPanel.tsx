// The export dialog: what, how big, how long, where; what still blocks; go.
import { X } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { ffmpegAvailable, fileExists } from '../../app/commands';
import { errorText } from '../../app/commandTypes';
import { ColorInput, Toggle, useFocusTrap } from '../../app/controls';
import { pickFolder } from '../../app/dialogs';
import { isDesktop } from '../../app/platform';
import { useAppStore } from '../../app/store';
import type { ExportFormat, ExportSettings } from '../../app/store/exportPrefs';
import { ResolveOptions, useResolvePanel, useResolveSend } from '../../resolve/panel';
import { formatDuration } from '../../telemetry/format';
import { runExportJob, useExportJobs } from '../jobs';
import { exportBlockers, FIX_LABELS, type BlockerFix } from './blockers';
import { ExportPreview } from './ExportPreview';
import { ExportScrubber } from './ExportScrubber';
import { exportPlan } from './exportPlan';
import {
  BITRATE_CHOICES, FFMPEG_INSTALL_HINT, exportSizes, fpsChoices, ioKey, pathTail, type RangeChoice, rangeChoice, resolutionLabel,
  roundEven,
} from './panelHelpers';
import { panelMemory } from './panelMemory';
import { PresetsRow } from './PresetsRow';
import type { ExportPreset } from './presets';
import { resolveLines } from './resolveLines';
import '../export.css';

const BROWSER_NOTE = 'Rendering stays on this device. MP4 and WebM use browser codecs when available; ProRes uses a local '
  + 'WebAssembly encoder. Downloads are limited to 512 MiB; choose a folder in Chrome or Edge for larger exports. Downloaded PNG '
  + 'sequences arrive as a ZIP. Source video support depends on your browser.';

function Choice<T extends string>({ value, options, onChange, label, disabled }: {
  value: T; options: { value: T; label: string; note?: string }[]; onChange(v: T): void; label: string; disabled: boolean;
}) {
  return (
    <div className="export-choice" role="radiogroup" aria-label={label}>
      {options.map((o) => (
        <button key={o.value} type="button" role="radio" aria-checked={o.value === value} disabled={disabled}
          className={`export-choice-item${o.value === value ? ' is-on' : ''}`} onClick={() => onChange(o.value)}>
          <span>{o.label}</span>
          {o.note ? <span className="is-dim">{o.note}</span> : null}
        </button>
      ))}
    </div>
  );
}

const Row = ({ label, children }: { label: string; children: React.ReactNode }) => (
  <div className="export-row"><span className="export-row-label">{label}</span><div className="export-row-body">{children}</div></div>
);

export function ExportPanel() {
  const settings = useAppStore((s) => s.exportSettings);
  const exporting = useAppStore((s) => s.exporting);
  const project = useAppStore((s) => s.project);
  const projectPath = useAppStore((s) => s.projectPath);
  const duration = useAppStore((s) => s.duration);
  const videoMissing = useAppStore((s) => s.videoMissing);
  const sources = useAppStore((s) => s.sources);
  const gauges = useAppStore((s) => s.gauges);
  const store = () => useAppStore.getState();
  const set = (patch: Partial<ExportSettings>) => store().setExportSettings(patch);
  const close = () => store().setExportOpen(false);
  const dialog = useRef<HTMLDivElement>(null);
  useFocusTrap(dialog, close);

  const desktop = isDesktop();
  const [picked, setPicked] = useState<RangeChoice | null>(null);
  const [roll, setRoll] = useState(true);
  const [ffmpeg, setFfmpeg] = useState(true);
  const [customBitrate, setCustomBitrate] = useState(
    settings.bitrateMbps > 0 && !(BITRATE_CHOICES as readonly number[]).includes(settings.bitrateMbps),
  );
  const [overwrite, setOverwrite] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const [dest, setDest] = useState(panelMemory.lastDestination);
  const resolve = dest === 'resolve';
  const sending = useResolveSend((s) => s.busy);

  const checkFfmpeg = () => {
    if (!desktop) return;
    ffmpegAvailable().then((ok) => setFfmpeg(ok === true), () => setFfmpeg(false));
  };
  useEffect(checkFfmpeg, []);

  const key = ioKey(project.inPoint, project.outPoint);
  const remembered = picked ? { choice: picked, key } : panelMemory.lastRangeChoice;
  let range = rangeChoice({ remembered, inPoint: project.inPoint, outPoint: project.outPoint, duration });
  if (resolve && (range === 'best' || range === 'each')) range = 'whole';
  const plan = useMemo(() => exportPlan({ settings, project, projectPath, duration, sources, gauges, range, roll }),
    [settings, project, projectPath, duration, sources, gauges, range, roll]);
  if ((range === 'best' || range === 'each') && !plan.lapSource) range = 'whole';
  const { effective: eff } = plan;
  const ctl = useResolvePanel({
    enabled: resolve, inSec: plan.inSec, outSec: plan.outSec, output: { width: eff.width, height: eff.height, fps: eff.fps },
  });
  const busy = exporting.active || sending;
  const burn = !resolve && eff.format === 'burn';
  const needsFfmpeg = desktop && (resolve || eff.format !== 'png');
  const hasIo = project.inPoint !== undefined || project.outPoint !== undefined;
  const blockers = exportBlockers({
    gauges: gauges.length, duration, frames: plan.frames, perLap: plan.perLap, lapMode: plan.perLap ? (range as 'best' | 'each') : null,
    hasBestLap: plan.hasBestLap, telemetryMissing: sources.some((s) => s.missing), outputDir: eff.outputDir,
    needsFolder: desktop || !resolve, resolve: resolve ? ctl.blockers : undefined, burn, videoMissing,
    videoLoaded: !!project.videoPath, needsFfmpeg, ffmpeg,
  });

  useEffect(() => setOverwrite(null), [plan.outPath]);

  const chooseRange = (choice: RangeChoice) => {
    setPicked(choice);
    panelMemory.lastRangeChoice = { choice, key };
  };
  const chooseFolder = async () => {
    try {
      const dir = await pickFolder();
      if (typeof dir === 'string' && dir) set({ outputDir: dir });
    } catch (err) {
      close();
      useExportJobs.setState({ result: { kind: 'error', prefix: "Couldn't open the folder picker", raw: errorText(err) } });
    }
  };
  const fix = (f: BlockerFix) => {
    if (f === 'library' || f === 'data') {
      store().setActivePanel(f === 'library' ? 'gauges' : 'data');
      close();
    } else if (f === 'whole') chooseRange('whole');
    else if (f === 'folder') void chooseFolder();
    else checkFfmpeg();
  };
  const chooseDest = (d: 'folder' | 'resolve') => {
    panelMemory.lastDestination = d;
    setDest(d);
  };
  const setKind = (kind: 'video' | 'overlay' | 'resolve') => {
    if (kind === 'resolve') return chooseDest('resolve');
    chooseDest('folder');
    if (kind === 'video' && !burn) {
      panelMemory.lastOverlayFormat = eff.format;
      set({ format: 'burn' });
    } else if (kind === 'overlay' && burn) set({ format: panelMemory.lastOverlayFormat });
  };
  const applyPreset = (p: ExportPreset) => {
    if (p.dest === 'resolve') return chooseDest('resolve');
    const { width: w, height: h } = project.resolution;
    chooseDest('folder');
    set({ format: p.format, burnContainer: p.burnContainer, width: roundEven(w * p.scale), height: roundEven(h * p.scale), fps: p.fps });
  };
  const presetValues = {
    dest, format: eff.format, burnContainer: eff.burnContainer,
    scale: eff.width / project.resolution.width, fps: eff.fps,
  };

  const rl = resolve ? resolveLines(ctl, plan.seconds) : null;
  const start = async () => {
    if (blockers.length || busy) return;
    if (rl) {
      useExportJobs.setState({ current: { name: 'DaVinci Resolve layers', settingsLine: rl.settingsLine }, result: null, retry: null });
      close();
      void ctl.send();
      return;
    }
    if (!plan.perLap && plan.outPath && overwrite === null && (await fileExists(plan.outPath).catch(() => false))) {
      setOverwrite(plan.outPath);
      return;
    }
    close();
    void runExportJob({
      run: { ...eff, inSec: plan.inSec, outSec: plan.outSec, filePrefix: plan.prefix },
      lengthSec: plan.seconds, frames: plan.frames, settingsLine: plan.settingsLine, outPath: plan.outPath ?? undefined,
      lap: plan.perLap && plan.lapSource
        ? { source: plan.lapSource, choice: { mode: range as 'best' | 'each', roll }, duration }
        : undefined,
    });
  };

  const fileName = plan.outPath ? pathTail(plan.outPath) : '';
  const notice = overwrite !== null
    ? eff.format === 'png'
      ? `Frames named ${plan.prefix}* already exist here. Frames beyond the new range from a previous export will remain.`
      : `${fileName} already exists in this folder. Replace it?`
    : null;
  const laps = plan.lapJobs.length;
  const destLine = rl ? rl.destLine : plan.outPath
    ? `→ ${fileName}${plan.perLap && laps > 1 ? ` + ${laps - 1} more` : ''}${eff.format === 'png' ? ` … (${plan.frames} frames)` : ''}`
    : '→ no folder chosen';
  const lapSrc = plan.lapSource;
  const allLaps = lapSrc?.track.laps?.filter((l) => l.isComplete) ?? [];
  const bestLap = lapSrc?.track.bestLap;
  const segments = plan.perLap ? plan.lapJobs : [{ inSec: plan.inSec, outSec: plan.outSec }];
  const ticks = plan.perLap && lapSrc
    ? [...allLaps.map((l) => l.startT), ...(allLaps.length ? [allLaps[allLaps.length - 1].endT] : [])]
      .map((x) => x * (lapSrc.stretch || 1) + lapSrc.offsetSec)
    : [];
  const sizes = exportSizes(project.resolution.width, project.resolution.height);
  // The rows below refer to the layers' own format for a Resolve send.
  const moreFormat = resolve ? (eff.format === 'mp4' ? 'mp4' : 'mov') : eff.format;
  const gpuFor = desktop ? moreFormat === 'mp4' || burn : moreFormat === 'mp4' || moreFormat === 'webm' || (burn && eff.burnContainer === 'mp4');
  const showBitrate = moreFormat === 'mp4' || (burn && eff.burnContainer === 'mp4');
  const showBackground = moreFormat === 'mp4';
  const gpuTip = !desktop
    ? 'Requests your browser\'s hardware encoder. Support depends on the browser, codec, resolution, and graphics driver; WebAssembly fallback uses the CPU.'
    : burn && eff.burnContainer === 'mov'
      ? 'VideoToolbox ProRes (macOS), software prores_ks elsewhere'
      : `${moreFormat === 'mp4' ? 'WebCodecs hardware when it keeps up, else ' : ''}FFmpeg NVENC/QSV/AMF with an x264 fallback; off = x264 (CPU)`;
  const bitrateValue = customBitrate ? 'custom' : String(eff.bitrateMbps);

  return (
    <div className="export-backdrop" onMouseDown={(e) => { if (e.target === e.currentTarget) close(); }}>
      <div className="export-panel" role="dialog" aria-modal="true" aria-label="Export" ref={dialog}>
        <header className="export-head">
          <h2>Export</h2>
          <button type="button" className="tl-icon-btn" aria-label="Close" onClick={close}><X size={14} /></button>
        </header>
        <fieldset className="export-form" disabled={busy}>
          <PresetsRow current={presetValues} apply={applyPreset} disabled={busy} />
          <ExportPreview w={project.resolution.width} h={project.resolution.height} />
          <ExportScrubber segments={segments} ticks={ticks} disabled={busy} />
          <Row label="Range">
            <Choice label="Range" disabled={busy} value={range} onChange={chooseRange} options={[
              { value: 'whole', label: 'Whole track', note: formatDuration(duration) },
              ...(hasIo ? [{ value: 'io' as const, label: 'In → Out',
                note: `${formatDuration(project.inPoint ?? 0)} – ${formatDuration(project.outPoint ?? duration)}` }] : []),
              ...(lapSrc && !resolve ? [
                { value: 'best' as const, label: 'Best lap', note: bestLap !== undefined && plan.hasBestLap ? `lap ${bestLap}` : '—' },
                { value: 'each' as const, label: 'Each lap', note: `${allLaps.length} files` },
              ] : []),
            ]} />
            {plan.perLap ? (
              <label className="export-inline">
                <Toggle value={roll} onChange={setRoll} label="Two seconds before and after each lap" />
                <span>± 2 s around each lap</span>
              </label>
            ) : null}
          </Row>
          <Row label="What to export">
            <Choice label="What to export" disabled={busy} value={resolve ? 'resolve' : plan.kind} onChange={setKind} options={[
              { value: 'video', label: 'Video', note: 'Gauges burned into your footage' },
              { value: 'overlay', label: 'Overlay', note: 'Transparent or green, for your editor' },
              { value: 'resolve', label: 'Resolve', note: 'Layers on your open DaVinci Resolve timeline' },
            ]} />
          </Row>
          {resolve ? <ResolveOptions ctl={ctl} disabled={busy} /> : burn ? (
            <Row label="Format">
              <Choice label="Format" disabled={busy} value={eff.burnContainer} onChange={(v) => set({ burnContainer: v })} options={[
                { value: 'mp4', label: 'MP4', note: 'H.264' }, { value: 'mov', label: 'MOV', note: 'ProRes 422 HQ' },
              ]} />
            </Row>
          ) : (
            <>
              <Row label="Type">
                <Choice<'transparent' | 'png' | 'green'> label="Type" disabled={busy}
                  value={eff.format === 'png' ? 'png' : eff.format === 'mp4' ? 'green' : 'transparent'}
                  onChange={(v) => set({ format: v === 'png' ? 'png' : v === 'green' ? 'mp4' : eff.format === 'webm' ? 'webm' : 'mov' })}
                  options={[{ value: 'transparent', label: 'Transparent' }, { value: 'png', label: 'PNG frames' }, { value: 'green', label: 'Green screen' }]} />
              </Row>
              {eff.format === 'mov' || eff.format === 'webm' ? (
                <Row label="Codec">
                  <Choice<ExportFormat> label="Codec" disabled={busy} value={eff.format} onChange={(v) => set({ format: v })} options={[
                    { value: 'mov', label: 'ProRes 4444', note: '.mov' }, { value: 'webm', label: 'WebM VP9', note: '.webm' },
                  ]} />
                </Row>
              ) : null}
            </>
          )}
          {!desktop && !resolve ? <p className="export-note">{BROWSER_NOTE}</p> : null}
          {desktop && !ffmpeg && !resolve ? <p className="export-note">ffmpeg not found — video formats need it; PNG frames don't.</p> : null}
          {resolve && ctl.matchTimeline ? (
            <p className="export-note">The layers use your Resolve timeline&apos;s size and frame rate.</p>
          ) : <>
          <Row label="Size">
            <select className="tl-select" aria-label="Size" value={`${eff.width}x${eff.height}`}
              onChange={(e) => { const [w, h] = e.target.value.split('x').map(Number); set({ width: w, height: h }); }}>
              {sizes.map((s) => (
                <option key={`${s.width}x${s.height}`} value={`${s.width}x${s.height}`}>
                  {`${resolutionLabel(s.width, s.height)} · ${s.width}×${s.height}`}
                </option>
              ))}
            </select>
          </Row>
          <Row label="Frame rate">
            <select className="tl-select" aria-label="Frame rate" value={String(eff.fps)} onChange={(e) => set({ fps: Number(e.target.value) })}>
              {fpsChoices(project.fps, eff.fps).map((f) => <option key={f} value={String(f)}>{`${f} fps`}</option>)}
            </select>
          </Row>
          </>}
          {resolve && !desktop ? null : (
          <Row label={resolve ? 'Layers in' : 'Save to'}>
            <button type="button" className="tl-btn" title={eff.outputDir || 'Choose a folder'} onClick={() => void chooseFolder()}>
              {eff.outputDir ? pathTail(eff.outputDir.replace(/[/\\]+$/, '')) : 'Choose folder…'}
            </button>
          </Row>
          )}
          {resolve ? null : (
          <Row label={eff.format === 'png' ? 'Frame prefix' : 'File name'}>
            <input className="tl-input" aria-label={eff.format === 'png' ? 'Frame prefix' : 'File name'} value={settings.filePrefix}
              placeholder={eff.format === 'png' ? plan.defaultPrefix : plan.defaultPrefix.replace(/_$/, '')}
              onChange={(e) => set({ filePrefix: e.target.value })} />
          </Row>
          )}
          {gpuFor || showBitrate || showBackground || resolve ? (
            <details className="export-more" id="export">
              <summary>More options</summary>
              {gpuFor ? (
                <Row label="Hardware encoding">
                  <span className="export-inline" title={gpuTip}>
                    <Toggle value={eff.gpu} onChange={(v) => set({ gpu: v })} label="Hardware encoding" />
                    <span className="is-dim">{desktop ? 'Faster; uses your graphics card' : 'Prefers your graphics card when supported'}</span>
                  </span>
                </Row>
              ) : null}
              {showBitrate ? (
                <Row label="Bitrate">
                  <select className="tl-select" aria-label="Bitrate" value={bitrateValue} onChange={(e) => {
                    if (e.target.value === 'custom') setCustomBitrate(true);
                    else { setCustomBitrate(false); set({ bitrateMbps: Number(e.target.value) }); }
                  }}>
                    <option value="0">Auto</option>
                    {BITRATE_CHOICES.map((b) => <option key={b} value={String(b)}>{`${b} Mbps`}</option>)}
                    <option value="custom">Custom…</option>
                  </select>
                  {customBitrate ? (
                    <span className="export-inline">
                      <input className="tl-input" type="number" min={1} max={500} aria-label="Custom bitrate" value={eff.bitrateMbps || ''}
                        onChange={(e) => set({ bitrateMbps: Math.max(0, Math.min(500, Number(e.target.value) || 0)) })} />
                      <span>Mbps</span>
                    </span>
                  ) : null}
                </Row>
              ) : null}
              {showBackground ? (
                <Row label="Background">
                  <span className="export-inline">
                    <span className="is-dim">keyed out later</span>
                    <ColorInput value={eff.background} onChange={(v) => set({ background: v })} label="Background color" />
                  </span>
                </Row>
              ) : null}
              {resolve ? (
                <Row label="Layer format">
                  <Choice<'mov' | 'mp4'> label="Layer format" disabled={busy} value={moreFormat === 'mp4' ? 'mp4' : 'mov'}
                    onChange={(v) => set({ format: v })}
                    options={[{ value: 'mov', label: 'ProRes 4444 (alpha)' }, { value: 'mp4', label: 'MP4 green screen' }]} />
                </Row>
              ) : null}
            </details>
          ) : null}
        </fieldset>
        {blockers.length ? (
          <div className="export-blockers" role="alert">
            <div className="export-row-label">Before you can export</div>
            <ul>
              {blockers.map((b) => (
                <li key={b.text}>
                  <span>{b.text}</span>
                  {b.fix ? <button type="button" className="tl-btn" onClick={() => fix(b.fix!)}>{FIX_LABELS[b.fix]}</button> : null}
                </li>
              ))}
            </ul>
            {needsFfmpeg && !ffmpeg ? (
              <div className="export-inline">
                <code>{FFMPEG_INSTALL_HINT}</code>
                <button type="button" className="tl-btn" onClick={() => {
                  void navigator.clipboard?.writeText(FFMPEG_INSTALL_HINT).then(() => setCopied(true), () => undefined);
                }}>{copied ? 'Copied' : 'Copy install command'}</button>
              </div>
            ) : null}
          </div>
        ) : null}
        {notice ? <p className="export-notice" role="alert">{notice}</p> : null}
        {busy ? <p className="export-notice">An export is already running.</p> : null}
        <footer className="export-foot">
          <div className="export-foot-text">
            <div>{rl ? rl.summary : plan.summary}</div>
            <div className="is-dim" title={plan.outPath ?? undefined}>{destLine}</div>
          </div>
          <button type="button" className="tl-btn" onClick={() => (notice ? setOverwrite(null) : close())}>{notice ? 'Back' : 'Cancel'}</button>
          <button type="button" className="tl-btn is-primary" disabled={blockers.length > 0 || busy} onClick={() => void start()}>
            {notice ? 'Replace' : resolve ? 'Send to Resolve' : plan.kind === 'video' ? 'Export video' : 'Export overlay'}
          </button>
        </footer>
      </div>
    </div>
  );
}

export function ExportDialogHost() {
  const open = useAppStore((s) => s.exportOpen);
  return open ? <ExportPanel /> : null;
}
