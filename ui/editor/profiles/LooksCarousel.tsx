// The official looks side by side in a turning carousel; the centred card
// applies, any other one is brought to the centre first.
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { type PointerEvent, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { Profile } from '../../app/store/projectModel';
import { GaugesPreviewCanvas } from '../../gauges/preview/PreviewCanvas';
import { lookAccent } from './builtinLooks';
import {
  CARD_SPACING, CARD_WIDTH, DRAG_START_PX, cardAfterDrag, cardLook, cardOffset, nearestCard, scrollFor,
} from './carouselMath';

export interface LooksCarouselProps {
  looks: readonly Profile[];
  activeId: string | null;
  modified: boolean;
  unitSystem: string;
  onApply(profile: Profile): void;
}

const reducedMotion = () => typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;

export function LooksCarousel({ looks, activeId, modified, unitSystem, onApply }: LooksCarouselProps) {
  const track = useRef<HTMLDivElement>(null);
  const cards = useRef<(HTMLButtonElement | null)[]>([]);
  const [width, setWidth] = useState(0);
  const [current, setCurrent] = useState(0);
  const currentRef = useRef(0);
  const drag = useRef<{ x: number; scroll: number; start: number; moved: boolean; id: number } | null>(null);
  const suppressClick = useRef(false);
  // Until the cards have their size, scroll snapping may land anywhere.
  const settled = useRef(false);

  const layoutCards = useCallback(() => {
    const el = track.current;
    if (!el) return;
    const w = el.clientWidth;
    cards.current.forEach((card, i) => {
      if (!card) return;
      const look = cardLook(cardOffset(i, el.scrollLeft, w));
      card.style.transform = look.transform;
      card.style.zIndex = String(look.zIndex);
      card.style.filter = look.filter;
    });
    const index = nearestCard(el.scrollLeft, w, looks.length);
    if (settled.current && index !== currentRef.current) {
      currentRef.current = index;
      setCurrent(index);
    }
  }, [looks.length]);

  const goTo = useCallback((index: number, smooth = true) => {
    const el = track.current;
    if (!el) return;
    const i = Math.max(0, Math.min(looks.length - 1, index));
    el.scrollTo({ left: scrollFor(i, el.clientWidth), behavior: smooth && !reducedMotion() ? 'smooth' : 'auto' });
  }, [looks.length]);

  useLayoutEffect(() => {
    const el = track.current;
    if (!el) return undefined;
    const observer = new ResizeObserver(() => {
      setWidth(el.clientWidth);
      el.scrollLeft = scrollFor(currentRef.current, el.clientWidth);
      layoutCards();
    });
    observer.observe(el);
    // WebKitGTK may paint the zero-width cards and not deliver the first
    // observation until something else lays the page out again.
    setWidth(el.clientWidth);
    return () => observer.disconnect();
  }, [layoutCards]);

  useEffect(() => {
    const el = track.current;
    if (!el || width === 0) return;
    el.scrollLeft = scrollFor(currentRef.current, width);
    settled.current = true;
    layoutCards();
  }, [width, layoutCards]);

  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    if (e.pointerType !== 'mouse' || e.button !== 0 || !track.current) return;
    drag.current = { x: e.clientX, scroll: track.current.scrollLeft, start: currentRef.current, moved: false, id: e.pointerId };
  };
  const onPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    const el = track.current;
    if (!d || !el) return;
    const dx = e.clientX - d.x;
    if (!d.moved && Math.abs(dx) > DRAG_START_PX) {
      d.moved = true;
      el.style.scrollSnapType = 'none';
      el.setPointerCapture?.(d.id);
    }
    if (d.moved) el.scrollLeft = d.scroll - dx;
  };
  const onPointerUp = (e: PointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    const el = track.current;
    drag.current = null;
    if (!d || !el || !d.moved) return;
    suppressClick.current = true;
    el.releasePointerCapture?.(d.id);
    const ended = nearestCard(el.scrollLeft, el.clientWidth, looks.length);
    const target = cardAfterDrag(d.start, ended, e.clientX - d.x, looks.length);
    el.style.scrollSnapType = '';
    goTo(target);
  };

  const centred = looks[current];
  const isActive = centred?.id === activeId;
  const cardPx = width * CARD_WIDTH;
  const overlap = width * (CARD_WIDTH - CARD_SPACING);
  return (
    <div className="looks">
      <div className="looks-frame">
        <button type="button" className="tl-icon-btn looks-prev" aria-label="Previous look" title="Previous look"
          disabled={current === 0} onClick={() => goTo(current - 1)}><ChevronLeft size={16} aria-hidden="true" /></button>
        <div ref={track} className="looks-track" role="region" aria-roledescription="carousel" aria-label="Official overlay looks"
          tabIndex={0} style={{ paddingInline: `${(width * (1 - CARD_WIDTH)) / 2}px` }}
          onScroll={() => requestAnimationFrame(layoutCards)}
          onKeyDown={(e) => {
            if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
              e.preventDefault();
              goTo(current + (e.key === 'ArrowRight' ? 1 : -1));
            }
          }}
          onPointerDown={onPointerDown} onPointerMove={onPointerMove} onPointerUp={onPointerUp} onPointerCancel={onPointerUp}>
          {looks.map((look, i) => {
            const accent = lookAccent(look.id) ?? '#888888';
            return (
              <button key={look.id} type="button" ref={(el) => { cards.current[i] = el; }}
                className={`look-card${look.id === activeId ? ' is-active' : ''}`} aria-label={look.name}
                aria-current={i === current ? 'true' : undefined}
                style={{
                  width: `${cardPx}px`, height: `${cardPx / 1.6}px`, marginRight: i < looks.length - 1 ? `${-overlap}px` : undefined,
                  background: `radial-gradient(90% 80% at 85% 0%, ${accent}40, transparent 65%), linear-gradient(165deg, #3b4652 0%, #1d242c 55%, #0f1317 100%)`,
                  ...(look.id === activeId ? { boxShadow: `0 0 0 2px ${accent}` } : {}),
                }}
                onClick={() => {
                  if (suppressClick.current) {
                    suppressClick.current = false;
                    return;
                  }
                  if (i === current) onApply(look);
                  else goTo(i);
                }}>
                <GaugesPreviewCanvas gauges={look.gauges} unitSystem={unitSystem} className="look-card-canvas" />
              </button>
            );
          })}
        </div>
        <button type="button" className="tl-icon-btn looks-next" aria-label="Next look" title="Next look"
          disabled={current >= looks.length - 1} onClick={() => goTo(current + 1)}><ChevronRight size={16} aria-hidden="true" /></button>
      </div>
      {centred ? (
        <div className="looks-caption">
          <span className="looks-name">{centred.name}</span>
          <span className="looks-position">{current + 1} of {looks.length}</span>
          {isActive && !modified ? (
            <button type="button" className="tl-btn" disabled>Applied</button>
          ) : isActive ? (
            <button type="button" className="tl-btn" title={`Discard canvas changes and re-apply ${centred.name}`}
              onClick={() => onApply(centred)}>Reset</button>
          ) : (
            <button type="button" className="tl-btn is-primary" title={`Apply ${centred.name}`} onClick={() => onApply(centred)}>Apply</button>
          )}
        </div>
      ) : null}
    </div>
  );
}
