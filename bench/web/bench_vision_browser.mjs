// Recognition in the browser beside the native kit, in one run: bench_vision's
// kit on its 640 x 480 frames with 20 picture targets, then the same frames and
// targets through the kit compiled for the browser, in a worker of headless
// Chromium, while the page draws a frame on every one of its own frames.
// Usage: node bench_vision_browser.mjs (QM_BENCH_VISION: the bench_vision
// program; QM_KIT: the kit's folder from scripts/web-vision/kit).
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, extname, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '../../tools/server/tests/browser/node_modules/playwright-core/index.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const bench = process.env.QM_BENCH_VISION || join(root, 'build/bin/bench_vision');
const kit = process.env.QM_KIT;
const material = mkdtempSync(join(tmpdir(), 'qm-bench-vision-'));

// Best of three runs on each side: the machine may be busy with other work.
const native = JSON.parse(execFileSync(bench, ['--benchmark_filter=^BM_KitSearchThenFollow/', '--benchmark_format=json',
  '--benchmark_repetitions=3'], { env: { ...process.env, QM_BENCH_VISION_DUMP: material }, maxBuffer: 1 << 24 })
  .toString().replace(/:\s*-?(NaN|inf)/gi, ': null'));  // the aggregates' spread of a counter that never varies
const nativeRun = native.benchmarks.filter((b) => b.run_type === 'iteration').sort((a, b) => b.fps - a.fps)[0];

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png', '.json': 'application/json' };
const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const file = path === '/' ? join(here, 'bench.html')
    : path.startsWith('/material/') ? join(material, path.slice(10))
    : path.startsWith('/content/') ? join(root, 'content', path.slice(9)) : join(kit, path);
  if (path.includes('..') || !existsSync(file)) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
  res.end(readFileSync(file));
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'] });
let result;
try {
  const page = await browser.newPage({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.benchResult.done, null, { timeout: 600000, polling: 500 });
  result = await page.evaluate(() => window.benchResult);
} finally {
  await browser.close();
  server.close();
  rmSync(material, { recursive: true, force: true });
}
if (result.error) { console.error(result.error); process.exit(1); }
const ratio = result.fps / nativeRun.fps;
console.log(`native kit   ${nativeRun.fps.toFixed(1)} fps (best of 3), recall ${nativeRun.recall_pct.toFixed(1)}%, false found ${nativeRun.false_found_pct.toFixed(1)}%`);
console.log(`browser kit  first pass ${result.firstFps.toFixed(1)} fps (while the browser optimises the kit's code)`);
console.log(`browser kit  ${result.fps.toFixed(1)} fps (worker, best of the next 3), ${result.wallFps.toFixed(1)} fps (wall), recall ${result.recallPct.toFixed(1)}%, false found ${result.falseFoundPct.toFixed(1)}%`);
console.log(`page frames while recognising: ${result.pageFrames}, drawing ${result.pageFrameMsMedian.toFixed(2)} ms median / ${result.pageFrameMsMax.toFixed(2)} ms longest, ` +
  `interval ${result.pageIntervalMsMedian.toFixed(1)} ms median / ${result.pageIntervalMsMax.toFixed(1)} ms longest`);
console.log(`BM_BrowserKit fps=${result.fps.toFixed(1)} ratio_browser_to_native=${ratio.toFixed(3)}`);
