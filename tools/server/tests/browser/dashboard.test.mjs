// The staff dashboard in a real browser: a loopback quillmoor-server with a known
// day of visits, headless Chromium logging in, every chart drawn, nothing shown
// without the password. Usage: node dashboard.test.mjs (QM_SERVER, QM_OUT set).
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, rmSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const serverExe = process.env.QM_SERVER;
const outDir = process.env.QM_OUT || ".";
const password = "tapestry-staff-2026";
let passed = 0, failed = 0;

function check(what, ok, detail = "") {
  if (ok) passed++;
  else { failed++; console.error(`FAILED: ${what} ${detail}`); }
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try { return execFileSync("which", [name]).toString().trim(); } catch { /* next */ }
  }
  return null;
}

function startServer(dir) {
  return new Promise((resolve, reject) => {
    const child = spawn(serverExe, ["--data", join(dir, "data"), "--port", "0",
      "--staff-password-file", join(dir, "pw")], { stdio: ["ignore", "ignore", "pipe"] });
    let log = "";
    const timer = setTimeout(() => reject(new Error("the server did not start: " + log)), 10000);
    child.stderr.on("data", (d) => {
      log += d;
      const m = log.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
      if (m) { clearTimeout(timer); resolve({ child, url: m[1] }); }
    });
    child.on("exit", (code) => reject(new Error(`the server exited (${code}): ${log}`)));
  });
}

function session(device, start, length, events) {
  return { device_id: device, version: "0.1.0", platform: "Linux", start_time: start, end_time: "",
    length, session_complete: true,
    events: events.map(([key, data, tags]) => ({ key, type: "Int32", data, timeDate: start, tags })) };
}

async function seed(url) {
  const sessions = [
    session("guide-1", "2026-12-22 10:00:00", 640, [["panel_opened", "3", ["AV9"]], ["narration_finished", "3", ["AV9"]],
      ["code_found", "3", ["AV9"]], ["panel_opened", "12", ["AV10"]]]),
    session("guide-2", "2026-12-22 14:00:00", 1260, [["panel_opened", "5", ["AV11"]], ["sticker_collected", "5", ["AV11"]],
      ["sticker_collected", "2", ["AV11"]], ["selfie_saved", "True", []]]),
    session("guide-3", "2026-12-23 11:30:00", 420, [["panel_opened", "3", ["AV9"]]]),
  ];
  const form = new FormData();
  form.append("analytics_data", new Blob([JSON.stringify({ sessions })], { type: "multipart/form" }), "analytics_data");
  const up = await fetch(url + "/api/analytics/upload-payload", { method: "POST", body: form });
  check("the analytics upload is stored", up.status === 201, String(up.status));
  for (const [rating, again] of [["5", "Yes"], ["4", "Yes"], ["3", "No"]]) {
    const payload = JSON.stringify({ data: [
      { id: 1, question: "How much did you enjoy the exhibition?", answer: rating },
      { id: 2, question: "Would you visit again?", answer: again }], data_source: "Station" });
    const res = await fetch(url + "/api/feedback", { method: "POST",
      body: new URLSearchParams({ payload, "data-source": "Station" }) });
    check("a survey is stored", res.status === 201, String(res.status));
  }
}

// The survey as the guides download it: its answer lists give the charts their rows.
const questions = {
  rateFeedback: { feedbackOptions: ["1", "2", "3", "4", "5"] },
  expectationFeedback: { feedbackOptions: ["Below my expectations", "Met my expectations", "Above my expectations"] },
  polarFeedback: { feedbackOptions: ["Yes", "No"] },
  data: [{ id: 1, question: "How much did you enjoy the exhibition?", feedbackType: 0 },
    { id: 2, question: "Would you visit again?", feedbackType: 2 },
    { id: 3, question: "How did the guide compare with what you expected?", feedbackType: 1 }],
};

const dir = mkdtempSync(join(tmpdir(), "qm-dashboard-"));
writeFileSync(join(dir, "pw"), password + "\n");
mkdirSync(join(dir, "data", "content", "1", "Feedback"), { recursive: true });
writeFileSync(join(dir, "data", "content", "1", "Feedback", "Questions.json"), JSON.stringify(questions));
let server, browser;
try {
  server = await startServer(dir);
  await seed(server.url);

  for (const path of ["/staff/export/feedback.csv", "/staff/export/analytics.csv"]) {
    const res = await fetch(server.url + path);
    const body = await res.text();
    check(`${path} is closed without a login`, res.status === 401 && !body.includes("Would you visit again?"), String(res.status));
  }

  const executablePath = findChromium();
  if (!executablePath) throw new Error("no Chromium found (Debian's chromium package, or CHROMIUM=path)");
  browser = await chromium.launch({ executablePath, args: ["--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync"] });
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  await page.goto(server.url + "/staff");
  check("a visitor sees the login form", await page.locator("input[name=password]").count() === 1);
  check("and no figures", !(await page.content()).includes("Audio trail"));

  await page.fill("input[name=password]", "not-the-password");
  await page.click("button[type=submit]");
  check("a wrong password is refused", (await page.textContent("body")).includes("Wrong password."));

  await page.fill("input[name=password]", password);
  await page.click("button[type=submit]");
  await page.waitForSelector("h1");
  const text = await page.textContent("body");
  for (const words of ["what visitors did", "Sessions per day", "Panel pages opened", "Audio trail, panel 3",
    "Narrations heard to the end", "Stickers collected", "Sticker 5", "Would you visit again?", "Feedback (CSV"])
    check(`the dashboard shows "${words}"`, text.includes(words));
  for (const id of ["sessions", "lengths", "panels", "narrations", "stickers", "feedback"]) {
    const bars = await page.locator(`#${id} svg rect.bar`).count();
    check(`the ${id} chart drew its bars`, bars > 0, `(${bars})`);
  }
  const cookies = await page.context().cookies();
  const staff = cookies.find((c) => c.name === "qm_staff");
  check("the session cookie is HttpOnly and SameSite=Strict", staff && staff.httpOnly && staff.sameSite === "Strict");
  mkdirSync(outDir, { recursive: true });
  await page.screenshot({ path: join(outDir, "dashboard.png"), fullPage: true });

  // Every answer has its row, the ones nobody gave included, each with its count.
  const rows = await page.$$eval("#feedback svg", (svgs) => svgs.map((svg) => ({
    title: svg.getAttribute("aria-label"),
    bars: [...svg.querySelectorAll("rect.bar title")].map((t) => t.textContent) })));
  const rowsOf = (q) => (rows.find((r) => r.title === q) || { bars: [] }).bars;
  for (const [q, want] of [
    ["How much did you enjoy the exhibition?", ["1: 0", "2: 0", "3: 1", "4: 1", "5: 1"]],
    ["Would you visit again?", ["Yes: 2", "No: 1"]],
    ["How did the guide compare with what you expected?",
      ["Below my expectations: 0", "Met my expectations: 0", "Above my expectations: 0"]]])
    check(`"${q}" has a row for every answer`, JSON.stringify(rowsOf(q)) === JSON.stringify(want),
      JSON.stringify(rowsOf(q)));
  check("the charts have a scale", await page.locator("#feedback svg .axis text").count() > 0);
  const days = await page.$$eval("#sessions svg rect.bar title", (ts) => ts.map((t) => t.textContent));
  check("days carry their year", JSON.stringify(days) === JSON.stringify(["22 Dec 2026: 2", "23 Dec 2026: 1"]),
    JSON.stringify(days));

  // On a phone the page fits its width and every bar stays inside its card.
  for (const width of [390, 1280]) {
    await page.setViewportSize({ width, height: 900 });
    const fit = await page.evaluate(() => {
      const out = [];
      for (const bar of document.querySelectorAll("rect.bar")) {
        const card = bar.closest("section").getBoundingClientRect();
        const b = bar.getBoundingClientRect();
        if (b.left < card.left || b.right > card.right) out.push(`${bar.textContent} ${b.left}-${b.right}`);
      }
      return { scroll: document.documentElement.scrollWidth, inner: window.innerWidth, out };
    });
    check(`at ${width} px the page has no sideways scroll`, fit.scroll <= fit.inner, `${fit.scroll} > ${fit.inner}`);
    check(`at ${width} px every bar is inside its card`, fit.out.length === 0, fit.out.slice(0, 3).join("; "));
    await page.screenshot({ path: join(outDir, `dashboard-${width}.png`), fullPage: true });
  }

  const csv = await page.request.get(server.url + "/staff/export/feedback.csv");
  check("a logged-in export has every answer", csv.status() === 200 && (await csv.text()).includes("Would you visit again?"));
  await page.click("text=Log out");
  await page.waitForSelector("input[name=password]");
  const after = await page.request.get(server.url + "/staff/export/feedback.csv");
  check("after logging out the export is closed", after.status() === 401, String(after.status()));
} catch (e) {
  failed++;
  console.error("FAILED: " + e.message);
} finally {
  if (browser) await browser.close();
  if (server) server.child.kill("SIGTERM");
  rmSync(dir, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
