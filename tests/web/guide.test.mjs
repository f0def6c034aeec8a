// The guide in a phone's browser: out/web served by a loopback quillmoor-server,
// Debian's headless Chromium as a phone (390x844 CSS pixels, 3 device pixels
// each, touch). The sample tour plays through the page's script hook up to its
// camera steps and its screenshots are held against the native headless tour's;
// then offline, the page starts from the service worker's copy; the progress file
// outlives a reload and a browser killed while saving; a damaged one is set
// aside; a published exhibition update arrives on a visit online; touches drive
// a swipe, a pinch and a sticker drag.
// Usage: node guide.test.mjs (QM_SERVER, QM_GUIDE, QM_WEB, QM_CONTENT, QM_OUT set).
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync, readdirSync, existsSync, cpSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";
import { chromium } from "playwright-core";

const serverExe = process.env.QM_SERVER;
const guideExe = process.env.QM_GUIDE;
const webDir = process.env.QM_WEB;
const contentDir = process.env.QM_CONTENT;
const outDir = process.env.QM_OUT || "out/web-test";
const only = process.env.QM_WEB_ONLY || "";  // parts' names (a,b) to run alone while working on them
let passed = 0, failed = 0;

function check(what, ok, detail = "") {
  if (ok) { passed++; console.log(`ok: ${what}`); }
  else { failed++; console.error(`FAILED: ${what} ${detail}`); }
}

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const browserArgs = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox",
  "--autoplay-policy=no-user-gesture-required"];

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try { return execFileSync("which", [name]).toString().trim(); } catch { /* next */ }
  }
  return null;
}

function startServer(dir, extra = []) {
  return new Promise((resolve, reject) => {
    const child = spawn(serverExe, ["--data", join(dir, "data"), "--port", "0", "--web", webDir, ...extra],
      { stdio: ["ignore", "ignore", "pipe"] });
    let log = "";
    const timer = setTimeout(() => reject(new Error("the server did not start: " + log)), 30000);
    child.stderr.on("data", (d) => {
      log += d;
      const m = log.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
      if (m) { clearTimeout(timer); resolve({ child, url: m[1] }); }
    });
    child.on("exit", (code) => { clearTimeout(timer); reject(new Error(`the server exited (${code}): ${log}`)); });
  });
}

// The tour up to its first camera step (the camera joins the web guide later), then quit.
function tourWithoutCamera() {
  const lines = readFileSync(join(contentDir, "Tour.txt"), "utf8").split("\n");
  const camera = lines.findIndex((l) => /Background\/Scan\b|camera scenes/i.test(l));
  return lines.slice(0, camera < 0 ? lines.length : camera).join("\n") + "\nquit\n";
}

// Opens the guide with a scripted visit and waits for its end; the screenshots as PNG bytes by name.
function logPage(page) {
  if (page.qmLogging) return page;
  page.qmLogging = true;
  page.on("console", (m) => { if (m.type() === "error" || /\[error\]/.test(m.text())) console.log("  page: " + m.text()); });
  page.on("pageerror", (e) => console.log("  page error: " + e.message));
  return page;
}

// The data folder's stored copy of a file, read from IndexedDB without the guide running.
async function storedFile(page, url, path) {
  await page.goto(url + "/sw.js");
  return page.evaluate((p) => new Promise((resolve) => {
    const open = indexedDB.open("/data");
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains("FILE_DATA")) return resolve(null);
      const get = db.transaction("FILE_DATA").objectStore("FILE_DATA").get(p);
      get.onsuccess = () => resolve(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null);
      get.onerror = () => resolve(null);
    };
  }), path);
}

// With `atShot`, the visit is held at each screenshot while atShot(name) looks at the page.
async function playVisit(page, url, script, timeoutMs, atShot = null) {
  logPage(page);
  await page.addInitScript(([s, hold]) => {
    window.QM_SCRIPT = s;
    if (!hold) return;
    let m;
    Object.defineProperty(window, "Module", { configurable: true, get() { return m; }, set(v) {
      m = v;
      v.onScreenshot = (name) => { v.held = true; v.shotName = name; };
    } });
  }, [script, !!atShot]);
  await page.goto(url);
  for (;;) {
    await page.waitForFunction(() => window.Module && (window.Module.held || window.Module.exitCode !== undefined), null,
      { timeout: timeoutMs, polling: 200 });
    const held = await page.evaluate(() => (window.Module.exitCode === undefined ? window.Module.shotName : null));
    if (held === null) break;
    await atShot(held);
    await page.evaluate(() => { window.Module.held = false; });
  }
  const code = await page.evaluate(() => window.Module.exitCode);
  const shots = await page.evaluate(() => {
    const out = {};
    for (const f of FS.readdir("/shots")) {
      if (!f.endsWith(".png")) continue;
      const bytes = FS.readFile("/shots/" + f);
      let bin = "";
      for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      out[f.slice(0, -4)] = btoa(bin);
    }
    return out;
  });
  return { code, shots };
}

// Mean difference per channel (0-255) and the share of pixels off by more than a
// quarter of the range, measured in a canvas; the difference picture as PNG.
async function compare(page, aB64, bB64) {
  return page.evaluate(async ([a, b]) => {
    const load = (s) => new Promise((res, rej) => { const i = new Image(); i.onload = () => res(i); i.onerror = rej; i.src = "data:image/png;base64," + s; });
    const [ia, ib] = await Promise.all([load(a), load(b)]);
    const w = ia.width, h = ia.height;
    const px = (img) => { const c = new OffscreenCanvas(w, h); const g = c.getContext("2d"); g.drawImage(img, 0, 0, w, h); return g.getImageData(0, 0, w, h).data; };
    const da = px(ia), db = px(ib);
    const diff = new OffscreenCanvas(w, h), g = diff.getContext("2d"), out = g.createImageData(w, h);
    let sum = 0, far = 0;
    for (let i = 0; i < da.length; i += 4) {
      const d = (Math.abs(da[i] - db[i]) + Math.abs(da[i + 1] - db[i + 1]) + Math.abs(da[i + 2] - db[i + 2])) / 3;
      sum += d;
      if (d > 64) far++;
      const v = Math.min(255, d * 4);
      out.data[i] = v; out.data[i + 1] = 0; out.data[i + 2] = 0; out.data[i + 3] = 255;
    }
    g.putImageData(out, 0, 0);
    const blob = await diff.convertToBlob({ type: "image/png" });
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let bin = "";
    for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return { size: [w, h, ib.width, ib.height], mean: sum / (w * h), far: far / (w * h), png: btoa(bin) };
  }, [aB64, bB64]);
}

// The page's accessibility tree over the guide: each element's role, label and box in CSS pixels.
async function readerTree(page) {
  return page.evaluate(() => [...document.querySelectorAll("#reader > [role]")].map((e) => {
    const r = e.getBoundingClientRect();
    return { role: e.getAttribute("role"), label: e.getAttribute("aria-label"), inline: e.dataset.inline === "1",
      x: r.x, y: r.y, w: r.width, h: r.height, focused: document.activeElement === e };
  }));
}

// axe-core's WCAG 2.2 AA rules on the page as it stands.
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const wcagAA = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"];
async function axe(page) {
  if (!(await page.evaluate(() => !!window.axe))) await page.addScriptTag({ content: axeSource });
  return page.evaluate((tags) => window.axe.run(document, { runOnly: { type: "tag", values: tags }, resultTypes: ["violations"] })
    .then((r) => ({ violations: r.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help,
      nodes: v.nodes.map((n) => ({ target: n.target, summary: n.failureSummary })) })),
      passes: r.passes.length, incomplete: r.incomplete.map((v) => v.id) })), wcagAA);
}

// What the tree must offer on a screen of the tour: a visitor's words for its
// controls, never an object's name.
const expectedLabels = {
  splash: ["Start the tour", "Audio trail", "Panel trail", "Kids' trail"],
  trail_list_panel: ["Menu", "List view", "Map view", "Previous trail", "Next trail", "Panel trail",
    "Panel 3, St Wenna's Chapel on the Knoll"],
  trail_list_kids: ["Menu", "Panel 4, The Woolly Flock"],
  side_menu: ["Menu", "How to use the guide", "About the exhibition", "Share your thoughts", "Start again"],
  audio_page: ["Back", "Enlarge picture", "Play narration", "Back 10 seconds", "Playback speed 1x"],
  audio_page_playing: ["Pause narration"],
  audio_picture_enlarged: ["Close"],
};

// Each screen's axe findings and tree: no violation, controls a fingertip's size
// (sentences of a transcript are lines of text, exempt as inline targets), on the
// screen, and named in a visitor's words.
function checkScreens(screens, step = "") {
  for (const [shot, { tree, axe: a }] of Object.entries(screens)) {
    const name = step ? `${shot} (${step} text)` : shot;
    check(`${name}: no WCAG 2.2 AA violation`, a.violations.length === 0,
      a.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`).join("; "));
    const small = tree.filter((e) => !e.inline && (e.w < 44 - 0.5 || e.h < 44 - 0.5));
    check(`${name}: every control at least 44x44 CSS pixels`, tree.length > 0 && small.length === 0,
      small.map((e) => `${e.label} ${e.w.toFixed(0)}x${e.h.toFixed(0)}`).join(", "));
    const off = tree.filter((e) => e.x + e.w / 2 < 0 || e.y + e.h / 2 < 0 || e.x + e.w / 2 > 390 || e.y + e.h / 2 > 844);
    check(`${name}: every control's element lies on the screen`, off.length === 0, off.map((e) => e.label).join(", "));
    const unnamed = tree.filter((e) => !e.label || /^[A-Z][a-z]+[A-Z]\w*$|\(Clone\)/.test(e.label));
    check(`${name}: every control has a visitor's label`, unnamed.length === 0, unnamed.map((e) => e.label).join(", "));
  }
}

async function readData(page, file) {
  return page.evaluate((f) => { try { return FS.readFile("/data/" + f, { encoding: "utf8" }); } catch { return null; } }, file);
}

const chrome = findChromium();
if (!chrome) { console.log("SKIPPED: no Chromium"); process.exit(77); }
const dir = mkdtempSync(join(tmpdir(), "qm-web-"));
mkdirSync(outDir, { recursive: true });
let server, browser;
try {
  server = await startServer(dir);
  browser = await chromium.launch({ executablePath: chrome, args: browserArgs });
  const part = (name) => !only || only.split(",").includes(name);

  // ------------------------------------------------------------ the tour
  if (part("tour")) {
    const script = tourWithoutCamera();
    const native = join(dir, "native");
    writeFileSync(join(dir, "tour.txt"), script);
    execFileSync(guideExe, ["--headless", "--size", "1170x2532", "--script", join(dir, "tour.txt"), "--screenshots", native,
      "--data-dir", join(dir, "native-data"), "--content", contentDir], { stdio: "ignore", timeout: 600000 });
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    const screens = {};
    const { code, shots } = await playVisit(page, server.url + "/", script, 900000, async (name) => {
      screens[name] = { tree: await readerTree(page), axe: await axe(page) };
    });
    check("the tour plays to its end in the browser", code === 0, `exit ${code}`);
    const names = readdirSync(native).filter((f) => f.endsWith(".png") && f !== "final.png").map((f) => f.slice(0, -4));
    check("every screenshot of the tour is taken in the browser", names.length > 10 && names.every((n) => shots[n]),
      `native ${names.length}, missing ${names.filter((n) => !shots[n]).join(" ")}`);
    // The same scene code draws both: the native run through SDL's software
    // renderer, the browser through WebGL (SwiftShader), which filters scaled
    // pictures and blends glyph edges a little differently; the text is laid out
    // by the same FreeType. So the pictures may differ by a few levels on
    // average and at edges, never in what is where: a wrong screen, a missing
    // picture or a moved text changes far more than 8 % of the pixels.
    let worst = null;
    for (const n of names) {
      if (!shots[n]) continue;
      const r = await compare(page, shots[n], readFileSync(join(native, n + ".png")).toString("base64"));
      writeFileSync(join(outDir, `web_${n}.png`), Buffer.from(shots[n], "base64"));
      console.log(`  ${n}: mean ${r.mean.toFixed(2)}, far ${(100 * r.far).toFixed(2)} %`);
      check(`${n} looks as the native one`, r.size[0] === r.size[2] && r.size[1] === r.size[3] && r.mean < 12 && r.far < 0.08,
        JSON.stringify({ size: r.size, mean: r.mean, far: r.far }));
      if (!worst || r.mean > worst.mean) worst = { ...r, name: n };
    }
    if (worst) {
      writeFileSync(join(outDir, "worst_diff.png"), Buffer.from(worst.png, "base64"));
      writeFileSync(join(outDir, "worst_native.png"), readFileSync(join(native, worst.name + ".png")));
      console.log(`  worst: ${worst.name} (difference picture in ${join(outDir, "worst_diff.png")})`);
    }
    // The page's accessibility tree and axe at every screen of the tour.
    writeFileSync(join(outDir, "axe-report.json"), JSON.stringify(screens, null, 2));
    console.log(`  axe report: ${join(outDir, "axe-report.json")}`);
    check("axe looked at every screenshot's screen", names.every((n) => screens[n]), Object.keys(screens).join(" "));
    checkScreens(screens);
    for (const [name, labels] of Object.entries(expectedLabels)) {
      const have = (screens[name] ? screens[name].tree : []).map((e) => e.label);
      const missing = labels.filter((l) => !have.includes(l));
      check(`${name}: the tree offers ${labels.length} expected controls`, missing.length === 0,
        `missing ${JSON.stringify(missing)} in ${JSON.stringify(have)}`);
    }
    await context.close();
  }

  // ------------------------------------------------------------ offline
  if (part("offline")) {
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    const narration = "wait 0.9\ntap SplashCanvas/StartButton\nwait 8\n" +
      "tap MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone)\nwait 1.5\nscreenshot audio_page\n" +
      "tap TrailPagesCanvas/AV9Canvas/Background/Player/PlayPause\nwait 2.5\nscreenshot audio_page_playing\nquit\n";
    const online = await playVisit(page, server.url + "/", narration, 300000);
    check("the first visit online plays", online.code === 0);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null ||
      navigator.serviceWorker.ready.then(() => true), null, { timeout: 60000 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    // The same first visit again, so that its screenshots compare: the progress
    // the online visit stored goes (the offline copy of the program stays).
    await page.evaluate(() => new Promise((res) => { const r = indexedDB.deleteDatabase("/data"); r.onsuccess = r.onerror = r.onblocked = res; }));
    await context.setOffline(true);
    const offline = await playVisit(page, server.url + "/", narration, 300000);
    check("offline, a reload starts the guide from the service worker's copy", offline.code === 0, `exit ${offline.code}`);
    const played = offline.shots.audio_page_playing && offline.shots.audio_page;
    if (played) {
      const same = await compare(page, offline.shots.audio_page_playing, online.shots.audio_page_playing);
      const moved = await compare(page, offline.shots.audio_page_playing, offline.shots.audio_page);
      check("offline the narration plays as it did online (its countdown moves alike)", same.mean < 0.5 && moved.mean > same.mean,
        JSON.stringify({ same: same.mean, moved: moved.mean }));
    } else check("offline the narration's screenshots are taken", false);
    await context.close();
  }

  // ------------------------------------------------------------ keyboard and screen reader
  if (part("keyboard")) {
    // A visit in real time taken with the keyboard alone, the ring's control
    // followed by the page's focus; then the screen reader's way (pressing the
    // tree's elements, as a double tap does).
    const context = await browser.newContext(phone);
    const page = logPage(await context.newPage());
    await page.goto(server.url + "/");
    const labels = () => page.evaluate(() => [...document.querySelectorAll("#reader > [role]")].map((e) => e.getAttribute("aria-label")));
    const waitFor = (label, timeout = 60000) => page.waitForFunction((l) =>
      [...document.querySelectorAll("#reader > [role]")].some((e) => e.getAttribute("aria-label") === l), label, { timeout, polling: 100 })
      .then(() => true, () => false);
    const focusedLabel = () => page.evaluate(() => document.activeElement && document.activeElement.getAttribute("aria-label"));
    // Tab (or Shift+Tab) until the ring and the page's focus are on `label`; each
    // key waits for the ring to move, so a slow frame never lets it run past.
    const tabTo = async (label, key = "Tab") => {
      for (let i = 0; i < 40; i++) {
        const before = await page.evaluateHandle(() => document.activeElement);
        await page.keyboard.press(key);
        await page.waitForFunction((b) => document.activeElement !== b, before, { timeout: 3000, polling: 20 }).catch(() => {});
        await before.dispose();
        if ((await focusedLabel()) === label) return true;
      }
      return false;
    };
    const steps = [
      ["Start the tour", "Enter", "Next trail"],
      ["Next trail", "Enter", "Got it"],
      ["Got it", " ", "Panel 3, St Wenna's Chapel on the Knoll"],
      ["Menu", "Enter", "About the exhibition"],
      ["About the exhibition", "Enter", null],
    ];
    await waitFor("Start the tour");
    await page.waitForTimeout(1500);
    for (const [label, key, next] of steps) {
      const reached = await tabTo(label);
      check(`keyboard: Tab reaches "${label}"`, reached, `focused ${await focusedLabel()} of ${JSON.stringify(await labels())}`);
      if (!reached) break;
      await page.waitForTimeout(300);
      await page.keyboard.press(key);
      if (next) check(`keyboard: ${key === " " ? "Space" : key} on "${label}" brings "${next}"`, await waitFor(next), JSON.stringify(await labels()));
      await page.waitForTimeout(1200);  // as a visitor lets a screen come in before going on
    }
    await page.waitForTimeout(1500);
    await page.keyboard.press("Escape");
    check("keyboard: Escape closes the page and the menu's items go", await page.waitForFunction(() =>
      ![...document.querySelectorAll("#reader > [role]")].some((e) => e.getAttribute("aria-label") === "About the exhibition"),
    null, { timeout: 30000 }).then(() => true, () => false), JSON.stringify(await labels()));
    const back = await tabTo("Panel 3, St Wenna's Chapel on the Knoll", "Shift+Tab");
    check("keyboard: Shift+Tab goes back to a card", back, `focused ${await focusedLabel()}`);
    await page.waitForTimeout(300);
    await page.keyboard.press("Enter");
    check("keyboard: Enter on a card opens its page", await waitFor("Play narration"), JSON.stringify(await labels()));
    if (await tabTo("Play narration")) {
      await page.waitForTimeout(300);
      await page.keyboard.press("Enter");
      // A press while the narration is still loading is let go (on a loaded
      // machine the clip can take seconds); a visitor presses again.
      let playing = await waitFor("Pause narration", 15000);
      if (!playing && (await focusedLabel()) === "Play narration") {
        await page.keyboard.press("Enter");
        playing = await waitFor("Pause narration", 45000);
      }
      check("keyboard: Enter plays the narration (its label follows)", playing, JSON.stringify(await labels()));
    } else check("keyboard: Tab reaches the player", false);
    await page.keyboard.press("Escape");
    check("keyboard: Escape leaves the page for the list", await waitFor("Menu"), JSON.stringify(await labels()));
    // The screen reader's way: the tree's element pressed as a double tap does.
    const press = (label) => page.evaluate((l) => {
      const e = [...document.querySelectorAll("#reader > [role]")].find((x) => x.getAttribute("aria-label") === l);
      if (e) e.click();
      return !!e;
    }, label);
    await page.waitForTimeout(1500);
    check("reader: pressing the tree's Menu opens the menu", (await press("Menu")) && (await waitFor("Start again")),
      JSON.stringify(await labels()));
    check("reader: pressing a menu row opens its page", (await press("How to use the guide")) && (await waitFor("Close")),
      JSON.stringify(await labels()));
    await context.close();
  }

  // ------------------------------------------------------------ the browser's text size
  if (part("textsize")) {
    // The browser set to a larger text (its default font size, as its settings
    // set it): the guide starts at the matching step, and its screens pass axe.
    const visit = "wait 0.9\nscreenshot splash\ntap SplashCanvas/StartButton\nwait 8\nscreenshot trail_list\n" +
      "tap MainCanvas/SideMenu/MenuButton\nwait 1\nscreenshot side_menu\ntap MainCanvas/SideMenu/MenuButton\nwait 1\n" +
      "tap MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone)\nwait 1.5\nscreenshot audio_page\nquit\n";
    const report = {};
    for (const [step, px] of [["large", 20], ["largest", 24]]) {
      const context = await browser.newContext(phone);
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send("Page.setFontSizes", { fontSizes: { standard: px } });
      const screens = {};
      const { code } = await playVisit(page, server.url + "/", visit, 300000, async (name) => {
        screens[name] = { tree: await readerTree(page), axe: await axe(page) };
      });
      check(`text size ${step}: the visit plays`, code === 0 && Object.keys(screens).length === 4, Object.keys(screens).join(" "));
      const menu = (screens.side_menu ? screens.side_menu.tree : []).map((e) => e.label);
      check(`text size ${step}: a ${px} px browser text starts the guide at "${step}"`, menu.includes(`Text size: ${step}`),
        JSON.stringify(menu));
      checkScreens(screens, step);
      report[step] = screens;
      await context.close();
    }
    writeFileSync(join(outDir, "axe-report-text-sizes.json"), JSON.stringify(report, null, 2));
  }

  // ------------------------------------------------------------ a published update
  if (part("update")) {
    // The exhibition as the server first has it; a new version published while
    // the phone is away; one visit online brings it; offline afterwards the new
    // panel title is what the list offers.
    const context = await browser.newContext(phone);
    const start = "wait 0.9\ntap SplashCanvas/StartButton\nwait 8\n";
    // The first visit shows the arrows' prompt, a later one the trail's tutorial first.
    const listLabels = async (later = false) => {
      const listVisit = start + (later ? "tap MainCanvas/Tutorials/Background/AV9Tutorial/Card/Close\nwait 1.5\n" : "") +
        "screenshot list\nquit\n";
      const page = await context.newPage();
      let tree = [];
      const r = await playVisit(page, server.url + "/", listVisit, 300000, async () => { tree = await readerTree(page); });
      await page.close();
      return { code: r.code, labels: tree.map((e) => e.label) };
    };
    const renamed = "The Moor Before Memory, Rewoven";
    const first = await listLabels();
    check("update: the first visit lists the panel as published", first.code === 0 &&
      first.labels.includes("Panel 0, The Moor Before Memory"), JSON.stringify(first));
    const v2 = join(dir, "exhibition-v2");
    cpSync(contentDir, v2, { recursive: true, dereference: true });
    const trail = join(v2, "Trails", "AV9.json");
    writeFileSync(trail, readFileSync(trail, "utf8").replace('"title": "The Moor Before Memory"', `"title": "${renamed}"`));
    const published = execFileSync(serverExe, ["publish-exhibition", v2, "--project", "7", "--data", join(dir, "data")]).toString();
    check("update: a new version is published", /published version \d+ of project 7/.test(published), published);
    // The visit online: the guide finds the new version, downloads and installs it.
    const page = logPage(await context.newPage());
    const installed = new Promise((resolve) => page.on("console", (m) => {
      if (/Content update: (installed|refused|failed)/.test(m.text())) resolve(m.text());
    }));
    await page.goto(server.url + "/?scene=0");
    const said = await Promise.race([installed, new Promise((r) => setTimeout(() => r("no word in 180 s"), 180000))]);
    check("update: the visit online installs the new version", /installed/.test(said), said);
    await page.waitForFunction(() => !window.Module.persisting, null, { timeout: 30000 });
    await page.close();
    await context.setOffline(true);
    const later = await listLabels(true);
    check("update: offline afterwards the guide starts and lists the new title", later.code === 0 &&
      later.labels.includes(`Panel 0, ${renamed}`), JSON.stringify(later));
    await context.close();
  }

  // ------------------------------------------------------------ touch
  if (part("touch")) {
    // Touches as the phone's screen sends them (CDP's touch events, through the
    // page's tree over the canvas): a swipe between trails, a pinch on the map,
    // a sticker dragged. A returning visitor with two stickers, the prompts seen.
    const context = await browser.newContext(phone);
    let page = await context.newPage();
    const first = await playVisit(page, server.url + "/", "wait 0.9\ntap SplashCanvas/StartButton\nwait 3\nquit\n", 300000);
    await page.waitForFunction(() => (window.Module.persisted || 0) > 0 && !window.Module.persisting, null, { timeout: 30000 });
    const progress = JSON.parse(await readData(page, "UserProgress.json"));
    for (const entry of progress.av11Unlockables.data.slice(0, 2)) entry.isUnlocked = true;
    progress.av11VisitedNumber = 2;
    for (const k of ["AV9TutotialViewed", "AV10TutotialViewed", "AV11TutotialViewed", "ArrowsPrompted", "PinchZoomPrompted",
      "AV11HTUPrompted", "AV11StickerMovePrompt", "AV11BinPrompted"]) progress[k] = true;
    await page.evaluate((t) => { FS.writeFile("/data/UserProgress.json", t); Module.persistData(); }, JSON.stringify(progress));
    await page.waitForFunction(() => !window.Module.persisting, null, { timeout: 30000 });
    check("touch: a returning visitor is prepared", first.code === 0);
    await page.close();

    page = logPage(await context.newPage());
    const cdp = await context.newCDPSession(page);
    await page.goto(server.url + "/");
    const has = (label, timeout = 30000) => page.waitForFunction((l) =>
      [...document.querySelectorAll("#reader > [role]")].some((e) => e.getAttribute("aria-label") === l), label, { timeout, polling: 100 })
      .then(() => true, () => false);
    const centre = (label) => page.evaluate((l) => {
      const e = [...document.querySelectorAll("#reader > [role]")].find((x) => x.getAttribute("aria-label") === l);
      if (!e) return null;
      const r = e.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    }, label);
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
    // Fingers moving from `from` to `to` (one [x, y] pair each) in steps a frame or so apart.
    const gesture = async (from, to, steps = 12, holdMs = 0) => {
      await touch("touchStart", from);
      for (let i = 1; i <= steps; i++) {
        await page.waitForTimeout(20);
        await touch("touchMove", from.map(([x, y], f) => [x + (to[f][0] - x) * i / steps, y + (to[f][1] - y) * i / steps]));
      }
      if (holdMs) await page.waitForTimeout(holdMs);
      await touch("touchEnd", []);
    };
    const tap = async (label) => {
      const at = await centre(label);
      if (!at) return false;
      await gesture([[at.x, at.y]], [[at.x, at.y]], 1);
      return true;
    };
    const labels = () => page.evaluate(() => [...document.querySelectorAll("#reader > [role]")].map((e) => e.getAttribute("aria-label")));
    const shot = async () => (await page.screenshot({ clip: { x: 0, y: 200, width: 390, height: 600 } })).toString("base64");

    await has("Continue where you left off", 120000);
    check("touch: a tap on the splash page's button starts the visit", (await tap("Start the tour")) &&
      (await has("Panel 3, St Wenna's Chapel on the Knoll")), JSON.stringify(await labels()));
    await page.waitForTimeout(1000);
    // The carousel under the header: a finger from right to left shows the next trail.
    await gesture([[274, 111]], [[137, 111]]);
    check("touch: a swipe on the carousel shows the panel trail", await has("Panel 1, The Ford at Quill Water"),
      JSON.stringify(await labels()));
    await page.waitForTimeout(1000);
    check("touch: a tap on the switch shows the map", await tap("Map view"));
    await page.waitForTimeout(2500);
    const before = await shot();
    await gesture([[175, 500], [215, 500]], [[95, 500], [295, 500]], 14);
    await page.waitForTimeout(2000);
    const zoomed = await shot();
    await gesture([[95, 500], [295, 500]], [[175, 500], [215, 500]], 14);
    await page.waitForTimeout(2000);
    const back = await shot();
    const apart = await compare(page, zoomed, before), again = await compare(page, back, before);
    check("touch: two fingers spreading zoom the map in, and closing zoom it out again",
      apart.mean > 8 && again.mean < apart.mean / 2, JSON.stringify({ zoomed: apart.mean, back: again.mean }));
    check("touch: the page itself never zooms", (await page.evaluate(() => window.visualViewport.scale)) === 1);
    if (!(await tap("List view"))) check("touch: the switch back to the list", false);
    await page.waitForTimeout(1500);
    await gesture([[274, 111]], [[137, 111]]);
    check("touch: the next swipe shows the kids' trail", await has("Panel 0, The Sleepy Sun"), JSON.stringify(await labels()));
    await page.waitForTimeout(1000);
    await tap("Panel 0, The Sleepy Sun");
    check("touch: the kids' page offers the stickers", await has("My stickers"), JSON.stringify(await labels()));
    await page.waitForTimeout(1000);
    await tap("My stickers");
    const item = "Sticker 00: put it on the picture";
    check("touch: the sticker list names the stickers found", await has(item), JSON.stringify(await labels()));
    await page.waitForTimeout(1000);
    await tap(item);
    await page.waitForTimeout(2000);
    // The sticker lands in the middle of the picture; a finger takes it up and to the left.
    const full = async () => (await page.screenshot()).toString("base64");
    const placed = await full();
    await gesture([[195, 422]], [[110, 300]], 16, 300);
    await page.waitForTimeout(1500);
    const moved = await full();
    writeFileSync(join(outDir, "touch_sticker_dragged.png"), Buffer.from(moved, "base64"));
    const region = (b64, x, y) => page.evaluate(async ([src, cx, cy]) => {
      const img = new Image();
      await new Promise((r) => { img.onload = r; img.src = "data:image/png;base64," + src; });
      const c = new OffscreenCanvas(img.width, img.height), g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      const k = img.width / 390, d = g.getImageData((cx - 30) * k, (cy - 30) * k, 60 * k, 60 * k).data;
      return Array.from(d.filter((_, i) => i % 4 !== 3));
    }, [b64, x, y]);
    const change = (a, b) => a.reduce((sum, v, i) => sum + Math.abs(v - b[i]), 0) / a.length;
    const atStart = change(await region(placed, 195, 422), await region(moved, 195, 422));
    const atEnd = change(await region(placed, 110, 300), await region(moved, 110, 300));
    check("touch: a dragged sticker leaves its place and lies where the finger let go", atStart > 20 && atEnd > 20,
      JSON.stringify({ atStart, atEnd }));
    await context.close();
  }

  // ------------------------------------------------------------ progress file
  if (part("progress")) {
    // A browser of its own on a profile folder, so that it can be killed outright.
    const profile = join(dir, "profile");
    const launch = async () => {
      const child = spawn(chrome, [...browserArgs, "--headless=new", `--user-data-dir=${profile}`,
        "--remote-debugging-port=0", "--window-size=390,844", "about:blank"], { stdio: ["ignore", "ignore", "pipe"] });
      const ws = await new Promise((resolve, reject) => {
        let log = "";
        const timer = setTimeout(() => reject(new Error("Chromium did not start: " + log)), 30000);
        child.stderr.on("data", (d) => {
          log += d;
          const m = log.match(/DevTools listening on (ws:\/\/\S+)/);
          if (m) { clearTimeout(timer); resolve(m[1]); }
        });
      });
      const b = await chromium.connectOverCDP(ws);
      const page = logPage(await b.contexts()[0].newPage());
      return { child, b, page };
    };
    let run = await launch();
    let page = run.page;
    const first = await playVisit(page, server.url + "/", "wait 0.9\ntap SplashCanvas/StartButton\nwait 3\nquit\n", 300000);
    check("a short visit ends", first.code === 0);
    await page.waitForFunction(() => (window.Module.persisted || 0) > 0 && !window.Module.persisting, null, { timeout: 30000 });
    const saved = await readData(page, "UserProgress.json");
    check("the visit saved its progress", saved && saved.includes("retutnFromPage"), String(saved).slice(0, 80));
    // A reload finds the same progress.
    await page.goto(server.url + "/?scene=0");
    await page.waitForFunction(() => window.Module && window.Module.frames && window.Module.frames.length > 0, null, { timeout: 120000 });
    check("the progress outlives a reload", (await readData(page, "UserProgress.json")) === saved);
    // Saves one after another, each written whole beside the file and renamed as
    // the guide's saves are; the browser is killed while they go on.
    await page.evaluate(() => {
      let n = 0;
      const again = () => {
        const text = JSON.stringify({ save: ++n, pad: "x".repeat(200000 + (n % 7) * 1000) });
        FS.writeFile("/data/UserProgress.json.tmp-1-" + n, text);
        FS.rename("/data/UserProgress.json.tmp-1-" + n, "/data/UserProgress.json");
        Module.persistData();
        setTimeout(again, 1);
      };
      again();
    });
    await page.waitForFunction(() => (window.Module.persisted || 0) > 3, null, { timeout: 30000 });
    run.child.kill("SIGKILL");
    await new Promise((r) => run.child.on("exit", r));
    run = await launch();
    page = run.page;
    const after = await storedFile(page, server.url, "/data/UserProgress.json");
    let whole = false;
    try { const j = JSON.parse(after); whole = j.save > 0 && j.pad.length >= 200000; } catch { /* not whole */ }
    check("after the kill the progress file is one whole save", whole, String(after).slice(0, 60));
    // A damaged record: set aside beside it, a fresh one in its place.
    const damaged = "{\"av9Unlockables\": [tr";
    await page.goto(server.url + "/?scene=0");
    await page.waitForFunction(() => window.Module && window.Module.frames && window.Module.frames.length > 0, null, { timeout: 120000 });
    await page.evaluate((d) => { FS.writeFile("/data/UserProgress.json", d); Module.persistData(); }, damaged);
    await page.waitForFunction(() => !window.Module.persisting, null, { timeout: 30000 });
    await page.goto(server.url + "/?scene=0");
    await page.waitForFunction(() => window.Module && window.Module.frames && window.Module.frames.length > 0, null, { timeout: 120000 });
    const files = await page.evaluate(() => FS.readdir("/data"));
    const aside = files.find((f) => f.startsWith("UserProgress.json.corrupt-"));
    check("a damaged progress file is set aside", !!aside, files.join(" "));
    if (aside) check("the set-aside file keeps the damaged bytes", (await readData(page, aside)) === damaged);
    await run.b.close().catch(() => {});
    run.child.kill("SIGKILL");
  }
} catch (e) {
  failed++;
  console.error("FAILED: " + (e.stack || e));
} finally {
  if (browser) await browser.close();
  if (server) server.child.kill("SIGTERM");
  rmSync(dir, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
