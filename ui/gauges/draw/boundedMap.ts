// A map that forgets everything once it grows past its limit: the renderers'
// caches see the same few keys frame after frame, so a rare clear costs less
// than tracking recency on every hit.
export class ClearingMap<K, V> {
  private readonly map = new Map<K, V>();
  constructor(readonly limit: number) {}

  get(key: K): V | undefined {
    return this.map.get(key);
  }

  set(key: K, value: V): V {
    if (this.map.size >= this.limit) this.map.clear();
    this.map.set(key, value);
    return value;
  }

  get size(): number {
    return this.map.size;
  }

  clear(): void {
    this.map.clear();
  }
}
