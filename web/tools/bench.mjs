// The engine's bench (the strong style on the benchmark positions, as
// `tarvok bench` runs it) in headless Chromium, for comparing the WebAssembly
// build's speed with the native one:
//   node web/tools/bench.mjs build/wasm/web [hash threads depth]
import { launch } from '../tests/browser.mjs';
import { serve } from '../tests/serve.mjs';

const [folder = 'build/wasm/web', ...settings] = process.argv.slice(2);
const site = await serve(folder);
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.goto(site.url);
  await page.waitForSelector('body[data-engine="idle"]', { timeout: 30000 });
  const lines = await page.evaluate(async words => {
    const engine = window.tarvok.engine;
    const seen = [];
    const listen = line => seen.push(line);
    engine.listeners.add(listen);
    await engine.ask(['bench', ...words].join(' '), line => line.startsWith('Nodes/second'));
    engine.listeners.delete(listen);
    return seen;
  }, settings);
  console.log(lines.filter(line => !line.startsWith('info')).join('\n'));
} finally {
  await browser.close();
  site.server.close();
}
