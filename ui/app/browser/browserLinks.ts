// Links opened from the browser editor go to a new tab that cannot reach back
// into the page.
export async function browserOpenUrl(url: string): Promise<void> {
  let target: URL;
  try {
    target = new URL(url, location.href);
  } catch {
    throw new Error('Unsupported external link.');
  }
  if (target.protocol !== 'http:' && target.protocol !== 'https:') throw new Error('Unsupported external link.');
  const tab = window.open('about:blank', '_blank');
  if (!tab) throw new Error('Your browser blocked the new tab. Allow pop-ups for Tessaloom and try again.');
  tab.opener = null;
  tab.location.href = target.href;
}
