// The guide's camera scenes in a phone's browser, served over HTTPS by
// quillmoor-server with a throw-away self-signed certificate (the test browser
// ignores certificate errors). Chromium's fake camera plays a video the frame
// maker writes from the exhibition's own code and sticker pictures: the code
// scene finds the code and opens its page with the second narration, "Back to
// the panel" returns; the sticker scene finds the sticker, it is saved and shown
// among the collectables. Then the front camera (a magenta|teal video) behind the
// stickers: the saved selfie holds its pixels and the sticker. A camera the
// browser denies: the notice, and its way back.
// Usage: node camera.test.mjs (QM_SERVER, QM_WEB, QM_CONTENT, QM_TARGET_FRAMES, QM_OUT set).
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const serverExe = process.env.QM_SERVER;
const webDir = process.env.QM_WEB;
const contentDir = process.env.QM_CONTENT;
const frameMaker = process.env.QM_TARGET_FRAMES;
const outDir = process.env.QM_OUT || "out/web-test";
let passed = 0, failed = 0;

function check(what, ok, detail = "") {
  if (ok) { passed++; console.log(`ok: ${what}`); }
  else { failed++; console.error(`FAILED: ${what} ${detail}`); }
}

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  ignoreHTTPSErrors: true };
const chrome = process.env.CHROMIUM || ["chromium", "chromium-browser"].map((n) => {
  try { return execFileSync("which", [n]).toString().trim(); } catch { return ""; }
}).find(Boolean);

function launch(video) {
  return chromium.launch({ executablePath: chrome, args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--no-sandbox", "--ignore-certificate-errors", "--use-fake-device-for-media-stream",
    `--use-file-for-fake-video-capture=${video}`] });
}

function startServer(dir) {
  execFileSync("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
    "-keyout", join(dir, "key.pem"), "-out", join(dir, "cert.pem")], { stdio: "ignore" });
  return new Promise((resolve, reject) => {
    const child = spawn(serverExe, ["--data", join(dir, "data"), "--port", "0", "--web", webDir,
      "--cert", join(dir, "cert.pem"), "--key", join(dir, "key.pem")], { stdio: ["ignore", "ignore", "pipe"] });
    let log = "";
    const timer = setTimeout(() => reject(new Error("the server did not start: " + log)), 30000);
    child.stderr.on("data", (d) => {
      log += d;
      const m = log.match(/listening on (https:\/\/127\.0\.0\.1:\d+)/);
      if (m) { clearTimeout(timer); resolve({ child, url: m[1] }); }
    });
    child.on("exit", (code) => { clearTimeout(timer); reject(new Error(`the server exited (${code}): ${log}`)); });
  });
}

// A scripted visit to its end: its exit code (1 when an `expect` fails), and the
// screenshots' PNG bytes and drawn texts by name.
async function visit(page, url, script) {
  if (!page.qmLogging) {
    page.qmLogging = true;
    page.on("console", (m) => { if (m.type() === "error" || /\[error\]/.test(m.text())) console.log("  page: " + m.text()); });
  }
  await page.addInitScript((s) => { window.QM_SCRIPT = s; }, script);
  await page.goto(url);
  await page.waitForFunction(() => window.Module && window.Module.exitCode !== undefined, null,
    { timeout: 600000, polling: 500 });
  return page.evaluate(() => {
    const shots = {}, texts = {};
    for (const f of FS.readdir("/shots")) {
      if (f.endsWith(".texts.tsv")) texts[f.slice(0, -10)] = FS.readFile("/shots/" + f, { encoding: "utf8" });
      if (!f.endsWith(".png")) continue;
      const bytes = FS.readFile("/shots/" + f);
      let bin = "";
      for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      shots[f.slice(0, -4)] = btoa(bin);
    }
    return { code: window.Module.exitCode, shots, texts };
  });
}

// Pixels of PNGs, measured in the page: a share of points near a colour, or how
// much two pictures differ inside a box (fractions of the width and height).
async function pixels(page, what, ...args) {
  return page.evaluate(async ([what, args]) => {
    const load = (s) => new Promise((res, rej) => { const i = new Image(); i.onload = () => res(i); i.onerror = rej; i.src = "data:image/png;base64," + s; });
    const data = async (s) => {
      const img = await load(s), c = new OffscreenCanvas(img.width, img.height), g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return { w: img.width, h: img.height, d: g.getImageData(0, 0, img.width, img.height).data };
    };
    const at = (p, x, y) => { const i = (Math.round(y * (p.h - 1)) * p.w + Math.round(x * (p.w - 1))) * 4; return [p.d[i], p.d[i + 1], p.d[i + 2]]; };
    if (what === "share") {  // [png, box, colour]: share of a 10x10 grid in the box near the colour
      const [png, [x0, y0, x1, y1], c] = args, p = await data(png);
      let near = 0;
      for (let j = 0; j < 10; ++j) for (let i = 0; i < 10; ++i) {
        const q = at(p, x0 + (x1 - x0) * i / 9, y0 + (y1 - y0) * j / 9);
        near += q.every((v, k) => Math.abs(v - c[k]) < 40);
      }
      return near / 100;
    }
    const [a, b, [x0, y0, x1, y1]] = args, pa = await data(a), pb = await data(b);  // "differ"
    let sum = 0, n = 0;
    for (let y = y0; y <= y1; y += 0.01) for (let x = x0; x <= x1; x += 0.01, ++n)
      sum += at(pa, x, y).reduce((s, v, k) => s + Math.abs(v - at(pb, x, y)[k]), 0) / 3;
    return sum / n;
  }, [what, args]);
}

const readData = (page, f) => page.evaluate((f) => { try { return FS.readFile("/data/" + f, { encoding: "utf8" }); } catch { return null; } }, f);
const save = (name, b64) => writeFileSync(join(outDir, `web_${name}.png`), Buffer.from(b64, "base64"));

// A Y4M of magenta left of the middle and teal right of it.
const magenta = [230, 30, 200], teal = [20, 200, 190];
function twoColours(file) {
  const w = 640, h = 480, yuv = ([r, g, b]) => [(66 * r + 129 * g + 25 * b + 128) / 256 + 16,
    (-38 * r - 74 * g + 112 * b + 128) / 256 + 128, (112 * r - 94 * g - 18 * b + 128) / 256 + 128].map(Math.round);
  const frame = Buffer.alloc(w * h * 3 / 2), at = (x) => yuv(x < w / 2 ? magenta : teal);
  for (let y = 0; y < h; ++y) for (let x = 0; x < w; ++x) frame[y * w + x] = at(x)[0];
  for (let y = 0; y < h / 2; ++y) for (let x = 0; x < w / 2; ++x) {
    frame[w * h + y * w / 2 + x] = at(2 * x)[1];
    frame[w * h * 5 / 4 + y * w / 2 + x] = at(2 * x)[2];
  }
  const parts = [Buffer.from(`YUV4MPEG2 W${w} H${h} F10:1 Ip A1:1 C420jpeg\n`)];
  for (let i = 0; i < 10; ++i) parts.push(Buffer.from("FRAME\n"), frame);
  writeFileSync(file, Buffer.concat(parts));
  return file;
}

const start = "wait 0.9\ntap SplashCanvas/StartButton\nwait 4\n";
const firstCard = "tap MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone)\nwait 1.5\n";
const page = "QRCanvas/Page/Objects/";
const collectables = "TrailPagesCanvas/AV11Canvas/Collectables/";
const code = start + firstCard +
  "tap TrailPagesCanvas/AV9Canvas/Background/Scan\nwait 1.5\nscreenshot camera_code_prompt\nwait 12\n" +
  `expect ${page}BackToPanel active\nscreenshot code_page\nwait 1\nscreenshot code_page_later\n` +
  `tap ${page}Player/PlayPause\nwait 0.5\nscreenshot code_paused\nwait 1\nscreenshot code_paused_later\n` +
  `tap ${page}BackToPanel\nwait 2\nexpect TrailPagesCanvas/AV9Canvas/Background/Back active\nquit\n`;
const sticker = start +
  "drag 760 1668 380 1668 0.3\nwait 1.5\ntap MainCanvas/Tutorials/Background/AV10Tutorial/Card/Close\nwait 2\n" +
  "drag 760 1668 380 1668 0.3\nwait 1.5\ntap MainCanvas/Tutorials/Background/AV11Tutorial/Card/Close\nwait 1.5\n" +
  firstCard + "tap TrailPagesCanvas/AV11Canvas/Splash/Background/Find\nwait 1.5\n" +
  "tap StickerCanvas/SafetyPrompt/Card/Button\nwait 12\nscreenshot camera_sticker_found\n" +
  "expect StickerCanvas/Found/Background/Card/Buttons/SeeStickers active\n" +
  "tap StickerCanvas/Found/Background/Card/Buttons/SeeStickers\nwait 2.5\n" +
  `expect ${collectables}Back active\nscreenshot collectables\nquit\n`;
const denied = start + firstCard +
  "tap TrailPagesCanvas/AV9Canvas/Background/Scan\nwait 3\nexpect CameraNoticeCanvas/CameraNotice active\n" +
  "screenshot camera_denied\ntap CameraNoticeCanvas/CameraNotice/Card/Back\nwait 2\n" +
  "expect TrailPagesCanvas/AV9Canvas/Background/Back active\nquit\n";

if (!chrome) { console.log("SKIPPED: no Chromium"); process.exit(77); }
const dir = mkdtempSync(join(tmpdir(), "qm-web-camera-"));
mkdirSync(outDir, { recursive: true });
let server, browser;
try {
  server = await startServer(dir);
  execFileSync(frameMaker, ["--content", contentDir, "--out", join(dir, "frames"), "--only", "QR_AV9_00,Sticker_0",
    "--gap", "4", "--frames-per-target", "40", "--y4m", join(dir, "targets.y4m"), "--fps", "10"], { stdio: "ignore" });

  // The code scene, the sticker scene and a denied camera side by side, each a first visit of its own.
  browser = await launch(join(dir, "targets.y4m"));
  const requested = [];
  const play = async (script, permissions) => {
    const context = await browser.newContext({ ...phone, permissions });
    context.on("request", (r) => requested.push(r.url()));
    const tab = await context.newPage();
    tab.on("pageerror", (e) => console.log("  page error: " + e.message));
    const r = await visit(tab, server.url + "/", script);
    for (const [n, b] of Object.entries(r.shots)) save(n, b);
    return { ...r, tab, context };
  };
  const [coded, stickered, refused] = await Promise.all([play(code, ["camera"]), play(sticker, ["camera"]), play(denied, [])]);

  // ------------------------------------------------------------ code
  check("the code scene plays to its end over HTTPS", coded.code === 0, `exit ${coded.code}`);
  const s = coded.shots;
  if (s.code_page && s.code_page_later && s.code_paused && s.code_paused_later) {
    // The second narration plays with the picture's slow zoom; paused, both stand still.
    const picture = [0.1, 0.1, 0.9, 0.3];
    const playing = await pixels(coded.tab, "differ", s.code_page, s.code_page_later, picture);
    const still = await pixels(coded.tab, "differ", s.code_paused, s.code_paused_later, picture);
    check("the code's page plays its narration (the picture zooms while it plays, not when paused)",
      playing > 1 && still < playing / 4, JSON.stringify({ playing, still }));
  } else check("the code's page is shown", false, Object.keys(s).join(" "));
  const title = JSON.parse(readFileSync(join(contentDir, "Trails/AV9.json"), "utf8")).tapestryData.data[0].title;
  check("the page is the found code's panel", (coded.texts.code_page || "").includes(title), title);
  // The camera's files come only when a camera opens: not in the page, not in the offline copy's first fill.
  const shell = await (await coded.context.request.get(server.url + "/")).text();
  const sw = await (await coded.context.request.get(server.url + "/sw.js")).text();
  const files = (re) => requested.filter((u) => re.test(u.split("?")[0]));
  check("the recognition kit is fetched when the camera opens, not with the page",
    files(/quillmoor-kit\.\w+\.wasm$/).length > 0 && files(/browser-camera\.\w+\.js$/).length > 0 &&
    !/quillmoor-kit|browser-camera/.test(shell) && !/const FILES = [^\n]*(quillmoor-kit|browser-camera)/.test(sw),
    files(/kit|camera/).join(" "));

  // ------------------------------------------------------------ sticker
  check("the sticker scene plays to its end", stickered.code === 0, `exit ${stickered.code}`);
  const progress = await readData(stickered.tab, "UserProgress.json");
  let kids = null;
  try { kids = JSON.parse(progress).av11Unlockables.data.find((d) => d.id === 0); } catch { /* checked below */ }
  check("the found sticker is saved", kids && kids.isUnlocked === true, JSON.stringify(kids));
  const covers = (stickered.texts.collectables || "").split("\n").filter((l) => l.startsWith(collectables + "SidePanel"))
    .map((l) => l.split("\t").pop());
  check("the collectables show the found sticker (no number over it, the others numbered)",
    covers.length === 7 && !covers.includes("00") && covers.includes("04"), covers.join(" "));

  // ------------------------------------------------------------ denied
  check("a denied camera shows the notice and its back control returns to the panel", refused.code === 0, `exit ${refused.code}`);
  const notice = refused.texts.camera_denied || "";
  check("the notice says the guide is not allowed the camera, and offers to ask again",
    notice.includes("Camera not available") && notice.includes("not allowed to use the camera") && notice.includes("Ask again"));
  await browser.close();

  // ------------------------------------------------------------ selfie
  browser = await launch(twoColours(join(dir, "two-colours.y4m")));
  const context = await browser.newContext({ ...phone, permissions: ["camera"], acceptDownloads: true });
  const tab = await context.newPage();
  // The visitor of the sticker scene, with the sticker found.
  await visit(tab, server.url + "/", "wait 0.5\nquit\n");
  await tab.evaluate((p) => { FS.writeFile("/data/UserProgress.json", p); Module.persistData(); }, progress);
  await tab.waitForFunction(() => !window.Module.persisting, null, { timeout: 30000 });
  const downloads = [];
  tab.on("download", (d) => downloads.push(d));
  const selfie = await visit(tab, server.url + "/", "wait 0.9\ntap SplashCanvas/StartButton\nwait 3\n" +
    "tap MainCanvas/Tutorials/Background/AV9Tutorial/Card/Close\nwait 1.5\n" +
    "drag 760 1668 380 1668 0.3\nwait 1.5\ndrag 760 1668 380 1668 0.3\nwait 1.5\n" + firstCard +
    `tap TrailPagesCanvas/AV11Canvas/Splash/Background/Mine\nwait 1.5\n` +
    `tap ${collectables}SidePanel/Viewport/Menu/CollectableMenuItem(Clone)\nwait 1.5\n` +
    `tap ${collectables}SelfieCamera\nwait 2\nscreenshot selfie_camera\n` +
    `tap ${collectables}Selfie\nwait 2\ntap SelfieCanvas/Frame/Save\nwait 1\nquit\n`);
  check("the selfie visit plays", selfie.code === 0, `exit ${selfie.code}`);
  if (selfie.shots.selfie_camera) save("selfie_camera", selfie.shots.selfie_camera);
  check("the selfie is saved (the browser downloads it)", downloads.length === 1, `${downloads.length} downloads`);
  const file = await downloads[0].path();
  const photo = readFileSync(file).toString("base64");
  writeFileSync(join(outDir, "web_selfie_saved.png"), readFileSync(file));
  // Cropped to fill: magenta on the left, teal on the right, top to bottom; the sticker over the middle.
  const left = await pixels(tab, "share", photo, [0.05, 0.05, 0.3, 0.95], magenta);
  const right = await pixels(tab, "share", photo, [0.7, 0.05, 0.95, 0.95], teal);
  const middle = (await pixels(tab, "share", photo, [0.44, 0.48, 0.49, 0.52], magenta)) +
    (await pixels(tab, "share", photo, [0.51, 0.48, 0.56, 0.52], teal));
  check("the saved selfie holds the camera picture, cropped to fill", left > 0.95 && right > 0.95, JSON.stringify({ left, right }));
  check("the sticker covers the camera picture in the middle", middle < 0.1, JSON.stringify({ middle }));
} catch (e) {
  failed++;
  console.error("FAILED: " + (e.stack || e));
} finally {
  if (browser) await browser.close().catch(() => {});
  if (server) server.child.kill("SIGTERM");
  rmSync(dir, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
