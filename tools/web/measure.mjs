// Figures of the browser build in headless Chromium (not a test: nothing here fails on a
// number). Needs the web build and tests/web's node modules:
//
//   ./run web --no-serve && (cd tests/web && npm ci) && node tools/web/measure.mjs [--loads N]
//
// Prints and writes build/web/measurements.json:
//   download   bytes on the wire for the game's page (the server sends the build's brotli
//              copies where Chromium accepts br, else gzip), per file
//   firstFrame navigation start -> the first frame drawn on the canvas, ms (median of N loads)
//   menu       navigation start -> the menu running and answering (opened on "menu"), ms
//   busyFrame  the work of one real-time frame (step and draw) of the busy fixture scene, ms
//   figures    what ./run bench's table reads: firstFrameMs, interactiveMs, firstDownloadMB
//              (bytes fetched by the first frame), wholeGameMB (every file of the game)
// Page loads run with the network throttled through the DevTools protocol to 10 Mbit/s down,
// 5 Mbit/s up and 40 ms latency, as on a phone on a middling network.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
// The browser tests' helpers (and their playwright-core).
const support = await import(pathToFileURL(path.join(root, "tests", "web", "support.mjs")));

const loads = Number((process.argv.join(" ").match(/--loads[= ](\d+)/) || [])[1] || 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const round = (x) => Math.round(x * 100) / 100;

const THROTTLE = { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 5e6 / 8 };
async function throttled(b) {
  const cdp = await b.context.newCDPSession(b.page);
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", THROTTLE);
  return cdp;
}

const server = await support.startServer();
const result = {
  chromium: execFileSync(process.env.SALON_CHROMIUM || "/usr/bin/chromium", ["--version"]).toString().trim(),
  network: THROTTLE, download: {}, firstFrame: {}, menu: {}, busyFrame: {}, figures: {},
};
try {
  // Download size and first frame: a new empty profile each load, so nothing is cached.
  const firsts = [];
  for (let i = 0; i < loads; ++i) {
    const b = await support.openBrowser();
    await throttled(b);
    const sizes = {};
    b.page.on("requestfinished", async (req) => {
      const s = await req.sizes().catch(() => null);
      if (s) sizes[new URL(req.url()).pathname.slice(1) || "index.html"] = s.responseBodySize;
    });
    await support.openGame(b.page, server.url);
    firsts.push(await b.page.evaluate(() => Module.page.firstFrameAt));
    const byFirstFrame = Object.values(sizes).reduce((a, c) => a + c, 0);
    await b.page.waitForTimeout(300);
    if (i === 0) {
      result.download.files = sizes;
      result.download.totalBytes = Object.values(sizes).reduce((a, c) => a + c, 0);
      result.download.byFirstFrameBytes = byFirstFrame;
    }
    await b.close();
  }
  result.firstFrame = { loads: firsts.map(round), medianMs: round(median(firsts)) };

  // The menu interactive: opened on "menu", the time its scene runs and answers the driver.
  const menus = [];
  for (let i = 0; i < loads; ++i) {
    const b = await support.openBrowser();
    await throttled(b);
    await b.page.goto(server.url + "?scene=menu");
    await b.page.waitForFunction(() => {
      if (!window.Module || !Module.page || !(Module.page.firstFrameAt > 0) || !Module.drive) return false;
      const a = JSON.parse(Module.drive('{"cmd":"scene"}'));
      if (a.ok && a.scene === "menu" && !window.menuAt) window.menuAt = performance.now();
      return !!window.menuAt;
    }, null, { timeout: 60000, polling: "raf" });
    menus.push(await b.page.evaluate(() => window.menuAt));
    await b.close();
  }
  result.menu = { loads: menus.map(round), interactiveMedianMs: round(median(menus)) };
  // The whole game: the first download and every later file (pictures and sounds, served
  // as they are: already compressed).
  const planFile = path.join(root, "build", "web", "site", "assets.json");
  const later = fs.existsSync(planFile)
    ? JSON.parse(fs.readFileSync(planFile, "utf8")).later.reduce((a, f) => a + f.bytes, 0) : 0;
  const first = Object.entries(result.download.files || {})
    .filter(([f]) => !f.startsWith("fixtures") && !f.startsWith("assets/") && f !== "assets.json")
    .reduce((a, [, c]) => a + c, 0);
  result.download.laterBytes = later;
  const whole = first + later;
  result.figures = {
    firstFrameMs: result.firstFrame.medianMs,
    interactiveMs: result.menu.interactiveMedianMs,
    firstDownloadMB: round((result.download.byFirstFrameBytes || 0) / 1048576),
    wholeGameMB: round(whole / 1048576),
  };

  // The busy fixture scene in real time: each animation frame reads the last frame's work.
  const b = await support.openBrowser();
  await support.openGame(b.page, server.url, "?content=fixtures&scene=web_busy");
  await b.page.waitForTimeout(1000); // the emitters fill up
  const samples = await b.page.evaluate(() => new Promise((resolve) => {
    const work = [], gaps = [];
    let last = 0;
    const end = performance.now() + 3000;
    function tick(t) {
      work.push(Module._salon_last_frame_ms());
      if (last) gaps.push(t - last);
      last = t;
      if (t < end) requestAnimationFrame(tick); else resolve({ work, gaps });
    }
    requestAnimationFrame(tick);
  }));
  const stats = JSON.parse(await b.page.evaluate(() => Module.drive('{"cmd":"stats"}')));
  await b.close();
  result.busyFrame = {
    frames: samples.work.length,
    meanMs: round(samples.work.reduce((a, c) => a + c, 0) / samples.work.length),
    p50Ms: round(pct(samples.work, 0.5)),
    p95Ms: round(pct(samples.work, 0.95)),
    animationFrameGapP50Ms: round(pct(samples.gaps, 0.5)),
    objects: stats.objects,
    drawCalls: stats.drawCalls,
    updateMicros: stats.updateMicros,
  };
} finally {
  server.stop();
}
const out = path.join(root, "build", "web", "measurements.json");
fs.writeFileSync(out, JSON.stringify(result, null, 2) + "\n");
console.log(JSON.stringify(result, null, 2));
