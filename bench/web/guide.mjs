#!/usr/bin/env node
// The web guide's costs, beside the native build's in the same run:
//   compressed bytes of the program (wasm and JavaScript) and of a first visit
//   with the exhibition; time from navigation to the splash page's first frame
//   and to the main scene's, on loopback; the tour's frames (median, 99th
//   percentile, longest) in headless Chromium and in the native headless build.
// Usage: scripts/web && node bench/web/guide.mjs   (the native build in build/bin)
// Targets: program at most 3 MB compressed; the main scene at most 1.5 s after navigation.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, statSync, existsSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(join(root, "tests/web/package.json"));
const { chromium } = require("playwright-core");
const web = join(root, "out/web");
const server = join(root, "build/bin/quillmoor-server");
const guide = join(root, "build/bin/quillmoor-guide");
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox"];

const sent = (f) => existsSync(join(web, f + ".gz")) ? statSync(join(web, f + ".gz")).size : statSync(join(web, f)).size;
const files = readdirSync(web).filter((f) => !f.endsWith(".gz"));
const program = files.filter((f) => /^quillmoor-guide\..*(wasm|js)$/.test(f)).reduce((n, f) => n + sent(f), 0);
const list = JSON.parse(readFileSync(join(web, "sw.js"), "utf8").match(/const FILES = (\[.*\]);/)[1]);
const visit = list.map((f) => (f === "./" ? "index.html" : f)).reduce((n, f) => n + sent(f), 0);
const mb = (b) => (b / 1e6).toFixed(2) + " MB";

const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(p * (s.length - 1)))]; };

const dir = mkdtempSync(join(tmpdir(), "qm-bench-web-"));
const child = spawn(server, ["--data", join(dir, "data"), "--port", "0", "--web", web], { stdio: ["ignore", "ignore", "pipe"] });
const url = await new Promise((resolve, reject) => {
  let log = "";
  child.stderr.on("data", (d) => { log += d; const m = log.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/); if (m) resolve(m[1]); });
  child.on("exit", () => reject(new Error(log)));
});
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args });
try {
  // Start times: a first visit (nothing kept) and a visit with the service worker's copy.
  const starts = {};
  for (const [name, path] of [["splash", "/"], ["main scene", "/?scene=1"]]) {
    const ctx = await browser.newContext(phone);
    const page = await ctx.newPage();
    for (const kind of ["first visit", "again"]) {
      await page.goto(url + path);
      await page.waitForFunction(() => window.Module && Module.frames && Module.frames.length > 0, null, { timeout: 120000 });
      const at = await page.evaluate(() => Module.frames[0].at);
      starts[`${name}, ${kind}`] = at;
      if (kind === "first visit") await page.evaluate(() => navigator.serviceWorker.ready);
    }
    await ctx.close();
  }
  // The tour's frames in the browser: the time of each step of the program.
  const tour = readFileSync(join(root, "content/Tour.txt"), "utf8").split("\n");
  const cut = tour.findIndex((l) => /Background\/Scan\b|camera scenes/i.test(l));
  const script = tour.slice(0, cut).join("\n") + "\nquit\n";
  const ctx = await browser.newContext(phone);
  const page = await ctx.newPage();
  await page.addInitScript((s) => { window.QM_SCRIPT = s; window.QM_TIME_STEPS = true; }, script);
  await page.goto(url + "/");
  await page.waitForFunction(() => window.Module && Module.exitCode !== undefined, null, { timeout: 1200000, polling: 1000 });
  const webFrames = (await page.evaluate(() => FS.readFile("/frame-times.txt", { encoding: "utf8" }))).trim().split("\n").map(Number);
  await ctx.close();
  // The native build on the same tour at the phone's size, its frames timed the same way.
  writeFileSync(join(dir, "tour.txt"), script);
  const out = execFileSync(guide, ["--headless", "--size", "1170x2532", "--script", join(dir, "tour.txt"),
    "--data-dir", join(dir, "native"), "--frame-times", join(dir, "native-frames.txt")], { encoding: "utf8" });
  void out;
  const nativeFrames = readFileSync(join(dir, "native-frames.txt"), "utf8").trim().split("\n").map(Number);

  console.log(`program (wasm + JavaScript), compressed: ${mb(program)}  (target 3 MB)`);
  console.log(`first visit with the exhibition, compressed: ${mb(visit)}`);
  for (const [k, v] of Object.entries(starts)) console.log(`navigation to the ${k}: ${v.toFixed(0)} ms`);
  console.log(`  (target: main scene at most 1500 ms after navigation)`);
  const row = (name, xs) => `${name}: median ${pct(xs, 0.5).toFixed(2)} ms, p99 ${pct(xs, 0.99).toFixed(2)} ms, longest ${Math.max(...xs).toFixed(2)} ms over ${xs.length} frames`;
  console.log(row("tour frames, browser", webFrames));
  console.log(row("tour frames, native ", nativeFrames));
  console.log(`ratio_median_browser_to_native ${(pct(webFrames, 0.5) / pct(nativeFrames, 0.5)).toFixed(2)}`);
  console.log(`ratio_p99_browser_to_native ${(pct(webFrames, 0.99) / pct(nativeFrames, 0.99)).toFixed(2)}`);
} finally {
  await browser.close();
  child.kill("SIGTERM");
  rmSync(dir, { recursive: true, force: true });
}
