// Why a file could not be read, by its kind.

export function parseFailureHint(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  const ext = dot < 0 ? '' : fileName.slice(dot + 1).toLowerCase();
  switch (ext) {
    case 'fit':
      return 'The FIT file may be damaged, or from a device we can\'t read yet.';
    case 'gpx':
      return 'The GPX may be malformed, or have no track points.';
    case 'mp4':
    case 'mov':
      return 'No GoPro GPS data (GPMF) found in this video.';
    case 'vbo':
    case 'csv':
      return 'The logger file may be damaged, or a CSV layout we can\'t read yet (VBOX, RaceBox, RaceChrono, AiM).';
    default:
      return 'Unsupported file type. Use a video (MP4, MOV, WebM, M4V) or an activity file (GPX, FIT, VBO, CSV).';
  }
}

export function parseFailureSummary(names: string | readonly string[]): string {
  const list = typeof names === 'string' ? names.split(', ') : names;
  const hints = new Set(list.map(parseFailureHint));
  return hints.size === 1 ? [...hints][0] : 'Open Details to see why each file failed.';
}
