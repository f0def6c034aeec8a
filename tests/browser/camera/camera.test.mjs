// The browser's camera and the recognition kit in a worker, in phone-sized
// headless Chromium whose fake camera plays a video made by the frame maker
// from the exhibition's own code and sticker pictures.
// Usage: node camera.test.mjs (QM_KIT: the kit's folder from scripts/web-vision/kit;
// QM_TARGET_FRAMES: the frame maker; QM_OUT: screenshots).
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, writeFileSync, existsSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, extname, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '../../../tools/server/tests/browser/node_modules/playwright-core/index.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../../..');
const kit = process.env.QM_KIT;
const frameMaker = process.env.QM_TARGET_FRAMES || join(root, 'build/bin/quillmoor-target-frames');
const outDir = process.env.QM_OUT || join(root, 'build/test-output/browser-camera');
mkdirSync(outDir, { recursive: true });
let passed = 0, failed = 0;
function check(what, ok, detail = '') {
  if (ok) passed++;
  else { failed++; console.error(`FAILED: ${what} ${detail}`); }
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('which', [name]).toString().trim(); } catch { /* next */ }
  }
  return null;
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png' };
// The page, the kit and the target pictures, from 127.0.0.1 on a port of its own.
function serve() {
  const files = (path) => {
    if (path === '/' || path === '/index.html') return join(here, 'index.html');
    if (path.startsWith('/Targets/') || path.startsWith('/CollectableImages/')) return join(root, 'content', path);
    return join(kit, path);
  };
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = files(path);
    if (path.includes('..') || !existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok({ server, url: `http://127.0.0.1:${server.address().port}` })));
}

function video(dir, name, only) {
  const file = join(dir, name + '.y4m');
  execFileSync(frameMaker, ['--content', join(root, 'content'), '--out', join(dir, name), '--only', only,
    '--gap', '10', '--frames-per-target', '40', '--y4m', file, '--fps', '10'], { stdio: 'ignore' });
  return file;
}

// A video of magenta left of the middle and teal right of it, blue in its outer
// quarters: a phone screen filled with its middle, cropped and not stretched,
// shows no blue.
const magenta = [230, 30, 200], teal = [20, 200, 190], blue = [30, 40, 220];
function twoColourVideo(dir) {
  const w = 640, h = 480, yuv = ([r, g, b]) => [
    Math.round((66 * r + 129 * g + 25 * b + 128) / 256 + 16),
    Math.round((-38 * r - 74 * g + 112 * b + 128) / 256 + 128),
    Math.round((112 * r - 94 * g - 18 * b + 128) / 256 + 128)];
  const at = (x) => yuv(x < w / 4 || x >= 3 * w / 4 ? blue : x < w / 2 ? magenta : teal);
  const frame = Buffer.alloc(w * h * 3 / 2);
  for (let y = 0; y < h; ++y) for (let x = 0; x < w; ++x) frame[y * w + x] = at(x)[0];
  for (let y = 0; y < h / 2; ++y) for (let x = 0; x < w / 2; ++x) {
    frame[w * h + y * w / 2 + x] = at(2 * x)[1];
    frame[w * h * 5 / 4 + y * w / 2 + x] = at(2 * x)[2];
  }
  const parts = [Buffer.from(`YUV4MPEG2 W${w} H${h} F10:1 Ip A1:1 C420jpeg\n`)];
  for (let i = 0; i < 10; ++i) parts.push(Buffer.from('FRAME\n'), frame);
  const file = join(dir, 'two-colours.y4m');
  writeFileSync(file, Buffer.concat(parts));
  return file;
}
const near = (p, q, d = 28) => p.every((c, i) => Math.abs(c - q[i]) < d);

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

async function withCamera(y4m, fn) {
  const browser = await chromium.launch({
    executablePath: findChromium(),
    args: ['--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${y4m}`,
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  try { await fn(browser); } finally { await browser.close(); }
}

async function waitFor(page, what, predicate, ms) {
  try { await page.waitForFunction(predicate, null, { timeout: ms, polling: 100 }); return true; }
  catch { check(what, false, JSON.stringify(await page.evaluate(() => window.kitState))); return false; }
}

const work = mkdtempSync(join(tmpdir(), 'qm-browser-camera-'));
const { server, url } = await serve();
try {
  const code = video(work, 'code', 'QR_AV9_00');
  const sticker = video(work, 'sticker', 'Sticker_0');

  // The code: found by the kit in its worker, on the rear camera's picture drawn cropped to fill.
  await withCamera(code, async (browser) => {
    const context = await browser.newContext({ ...phone, permissions: ['camera'] });
    const page = await context.newPage();
    page.on('pageerror', (e) => check('no page error', false, e.message));
    await page.goto(url + '/?targets=QR_AV9_00,Sticker_0&facing=back');
    if (await waitFor(page, 'the code is found', () => window.kitState.found.includes('QR_AV9_00'), 30000)) {
      check('the code is found', true);
      await page.screenshot({ path: join(outDir, 'code_found.png') });
    }
    const s = await page.evaluate(() => window.kitState);
    check('the camera runs', s.status === 'Running', s.status);
    check('both targets load', s.loaded && s.loaded.every((t) => t.kind > 0), JSON.stringify(s.loaded));
    check('the code is loaded as a code', s.loaded && s.loaded[0].kind === 2);
    check('the sticker is not taken for the code', !s.found.includes('Sticker_0'));
    // Lost once the camera passes on to bare wall (the video loops).
    await waitFor(page, 'the code is lost again', () => window.kitState.events.some((e) => e[0] === 'lost'), 30000);
    await context.close();
  });

  // The sticker: found, and the code not.
  await withCamera(sticker, async (browser) => {
    const context = await browser.newContext({ ...phone, permissions: ['camera'] });
    const page = await context.newPage();
    await page.goto(url + '/?targets=QR_AV9_00,Sticker_0&facing=back');
    if (await waitFor(page, 'the sticker is found', () => window.kitState.found.includes('Sticker_0'), 30000)) {
      check('the sticker is found', true);
      await page.screenshot({ path: join(outDir, 'sticker_found.png') });
    }
    check('the code is not found on the sticker', !(await page.evaluate(() => window.kitState.found.includes('QR_AV9_00'))));
    await context.close();
  });

  // A selfie on the front camera: the photo holds the camera's picture around the sticker.
  await withCamera(twoColourVideo(work), async (browser) => {
    const context = await browser.newContext({ ...phone, permissions: ['camera'] });
    const page = await context.newPage();
    await page.goto(url + '/?facing=front&sticker=Collectable_Sun');
    await waitFor(page, 'the front camera runs', () => window.kitState.status === 'Running' && window.kitState.frameMs.length > 30, 10000);
    await page.tap('#shoot');
    await waitFor(page, 'a photo is taken', () => !!window.kitState.photo, 5000);
    const probe = await page.evaluate(async () => {
      const img = new Image();
      img.src = window.kitState.photo;
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height), g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const at = (x, y) => Array.from(g.getImageData(Math.round(x), Math.round(y), 1, 1).data.slice(0, 3));
      return { w: img.width, h: img.height, left: [at(10, 10), at(10, img.height - 10), at(img.width * 0.25, img.height / 2)],
               right: [at(img.width - 10, 10), at(img.width - 10, img.height - 10), at(img.width * 0.75, img.height / 2)],
               middle: at(img.width / 2, img.height / 2) };
    });
    const sun = await page.evaluate(async () => {
      const img = new Image();
      img.src = 'CollectableImages/Collectable_Sun.png';
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height), g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return Array.from(g.getImageData(img.width >> 1, img.height >> 1, 1, 1).data.slice(0, 3));
    });
    check('the photo is the whole phone screen', probe.w === 390 * 3 && probe.h === 844 * 3, `${probe.w}x${probe.h}`);
    check('the photo holds the camera picture, cropped to fill', probe.left.every((p) => near(p, magenta)) &&
      probe.right.every((p) => near(p, teal)), JSON.stringify([probe.left, probe.right]));
    check('the photo holds the sticker', probe.middle.every((c, i) => Math.abs(c - sun[i]) < 12), JSON.stringify([probe.middle, sun]));
    await page.screenshot({ path: join(outDir, 'selfie_front_camera.png') });
    await context.close();
  });

  // Refused: the browser denies the camera. The notice says why; back works; asking again asks again.
  await withCamera(code, async (browser) => {
    const context = await browser.newContext({ ...phone, permissions: [] });
    const page = await context.newPage();
    await page.goto(url + '/Targets/QR_AV9_00.png');  // the page the visitor came from
    await page.goto(url + '/?targets=QR_AV9_00&facing=back');
    await waitFor(page, 'the notice opens', () => document.getElementById('notice').classList.contains('open'), 10000);
    const s = await page.evaluate(() => ({ status: window.kitState.status, text: document.getElementById('card').innerText }));
    check('refused is told as refused', s.status === 'PermissionDenied', s.status);
    check('the notice names the camera', s.text.includes('Camera not available'), s.text);
    check('the notice says what to do', /not allowed to use the camera/.test(s.text), s.text);
    await page.screenshot({ path: join(outDir, 'camera_refused.png') });
    const backTo = async (button, what) => {
      await page.tap(button);
      await page.waitForURL(/QR_AV9_00\.png$/, { timeout: 5000 }).catch(() => {});
      check(what, page.url().endsWith('/Targets/QR_AV9_00.png'), page.url());
    };
    await backTo('#goBack', "the notice's way back returns to the page before");
    // Allowed afterwards: asking again opens the camera.
    await page.goto(url + '/?targets=QR_AV9_00&facing=back');
    await waitFor(page, 'the notice opens again', () => document.getElementById('notice').classList.contains('open'), 10000);
    await context.grantPermissions(['camera']);
    await page.tap('#again');
    if (await waitFor(page, 'asking again after allowing opens the camera', () => window.kitState.status === 'Running', 10000))
      check('asking again after allowing opens the camera', true);
    await backTo('#back', 'the way back returns to the page before');
    await context.close();
  });
} finally {
  server.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
