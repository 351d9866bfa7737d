// Debian's Chromium, headless, under playwright-core: the browser is taken
// from TARVOK_CHROMIUM or found on PATH (playwright's own download is not used).
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

export function findChromium() {
  if (process.env.TARVOK_CHROMIUM) return process.env.TARVOK_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    for (const dir of (process.env.PATH || '').split(delimiter)) {
      const path = join(dir, name);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch {}
    }
  }
  throw new Error('no Chromium found: install Debian\'s chromium or set TARVOK_CHROMIUM');
}

export function launch() {
  return chromium.launch({ executablePath: findChromium(), headless: true });
}
