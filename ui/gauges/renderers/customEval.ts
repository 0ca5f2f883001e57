// The expression language of custom gauges: numbers, "@" bindings into the
// gauge's context, and a few operators. Nothing is run as code.
export type Bindings = Record<string, unknown>;

export const MAX_EXPRESSION_DEPTH = 32;

const hasOwn = (o: object, key: string) => Object.prototype.hasOwnProperty.call(o, key);

// Own properties only, so "@config.constructor" finds nothing.
export function lookup(context: Bindings, path: string): unknown {
  let current: unknown = context;
  for (const step of path.split('.')) {
    if (!current || typeof current !== 'object' || !hasOwn(current, step)) return undefined;
    current = (current as Record<string, unknown>)[step];
  }
  return current;
}

function toNumber(value: unknown, fallback: number): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : fallback;
  if (typeof value === 'string') {
    // Number("") is 0; a blank text is no number at all.
    if (value.trim() === '') return fallback;
    const n = Number(value);
    return Number.isFinite(n) ? n : fallback;
  }
  if (typeof value === 'boolean') return value ? 1 : 0;
  return fallback;
}

export function evalText(expression: unknown, context: Bindings, fallback: string): string {
  if (typeof expression === 'string') {
    if (!expression.startsWith('@')) return expression;
    const found = lookup(context, expression.slice(1));
    return found === undefined || found === null ? fallback : String(found);
  }
  if (expression === null || expression === undefined) return fallback;
  return String(expression);
}

export function evalNumber(expression: unknown, context: Bindings, fallback: number, depth = 0): number {
  if (typeof expression === 'number') return Number.isFinite(expression) ? expression : fallback;
  if (typeof expression === 'string') {
    if (expression.startsWith('@')) return toNumber(lookup(context, expression.slice(1)), fallback);
    return toNumber(expression, fallback);
  }
  if (!Array.isArray(expression) || typeof expression[0] !== 'string') return fallback;
  if (depth >= MAX_EXPRESSION_DEPTH) return fallback;
  const [op, a, b, c] = expression;
  const next = depth + 1;
  switch (op) {
    case 'eq': {
      const side = (x: unknown) => (Array.isArray(x) ? String(evalNumber(x, context, NaN, next)) : evalText(x, context, ''));
      return side(a) === side(b) ? 1 : 0;
    }
    case 'add':
      return evalNumber(a, context, fallback, next) + evalNumber(b, context, fallback, next);
    case 'sub':
      return evalNumber(a, context, fallback, next) - evalNumber(b, context, fallback, next);
    case 'mul':
      return evalNumber(a, context, fallback, next) * evalNumber(b, context, fallback, next);
    case 'lerp': {
      const from = evalNumber(a, context, fallback, next);
      const to = evalNumber(b, context, fallback, next);
      const t = Math.min(1, Math.max(0, evalNumber(c, context, 0, next)));
      return from + (to - from) * t;
    }
    default:
      return fallback;
  }
}
