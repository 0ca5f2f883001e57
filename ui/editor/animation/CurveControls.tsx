import { Trash2 } from 'lucide-react';
import { IconButton, NumberInput, Select } from '../../app/controls';
import { type Keyframe, frameOf, snapToFrame, useAppStore } from '../../app/store';
import type { ChannelDef } from '../../gauges/render';
import { DEFAULT_BEZIER } from './presets';

export const EASE_OPTIONS = [
  { value: 'hold', label: 'Hold' },
  { value: 'linear', label: 'Linear' },
  { value: 'easeIn', label: 'Ease In' },
  { value: 'easeOut', label: 'Ease Out' },
  { value: 'easeInOut', label: 'Ease In-Out' },
  { value: 'bezier', label: 'Bezier' },
] as const;

export function easePatch(key: Keyframe, ease: string): Partial<Keyframe> {
  return ease === 'bezier' && !key.bezier ? { ease, bezier: [...DEFAULT_BEZIER] } : { ease };
}

interface Props {
  clipId: string;
  channelKey: string;
  def: ChannelDef;
  selectedKey: Keyframe | null;
  F: number;
  fps: number;
  valueAtPlayhead: number;
  onDeleted(): void;
}

export function CurveControls({ clipId, channelKey, def, selectedKey, F, fps, valueAtPlayhead, onDeleted }: Props) {
  const percent = def.unit === '%';
  const scale = percent ? 100 : 1;
  const step = percent || def.max - def.min >= 10 ? 1 : 0.01;
  const s = useAppStore.getState;
  if (!selectedKey) {
    const shown = def.format ? def.format(valueAtPlayhead) : `${valueAtPlayhead.toFixed(2)}${def.unit}`;
    return (
      <div className="tl-curve-foot">
        <span className="tl-hint"> Double-click the graph (or press Enter) to add a keyframe</span>
        <span className="tl-curve-value num">{shown}</span>
      </div>
    );
  }
  const update = (patch: Partial<Keyframe>) => s().updateKeyframe(clipId, channelKey, selectedKey.id, patch);
  return (
    <div className="tl-curve-foot">
      <Select
        label="Ease" value={selectedKey.ease} options={EASE_OPTIONS} width="7.5rem"
        onChange={(ease) => update(easePatch(selectedKey, ease))}
      />
      <IconButton
        label="Delete keyframe" shortcut="Del" danger
        onClick={() => {
          s().removeKeyframe(clipId, channelKey, selectedKey.id);
          onDeleted();
        }}
      >
        <Trash2 size={13} />
      </IconButton>
      
        <NumberInput
          label="At" title="Keyframe time (clip-local seconds)" value={selectedKey.t} step={frameOf(fps)} min={0} max={F} suffix="s"
          onChange={(t) => {
            if (t !== undefined) update({ t: Math.min(F, Math.max(0, snapToFrame(t, fps))) });
          }}
        />
      
        <NumberInput
          label="Value" title="Keyframe value" value={(selectedKey.v ?? 0) * scale} step={step} suffix={def.unit}
          onChange={(v) => {
            if (v !== undefined) update({ v: v / scale });
          }}
        />
    </div>
  );
}
