// The small mark beside the setup link; it simply disappears when the image
// cannot be loaded.
import { useState } from 'react';

export function ResolveLogo() {
  const [failed, setFailed] = useState(false);
  if (failed) return null;
  return <img className="resolve-logo" src="/davinci-resolve.png" alt="" width={16} height={16} onError={() => setFailed(true)} />;
}
