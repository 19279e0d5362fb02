// Figures of the browser build in headless Chromium (not a test: nothing here fails on a
// number). Needs the web build and tests/web's node modules:
//
//   ./run web --no-serve && (cd tests/web && npm ci) && node tools/web/measure.mjs [--loads N]
//
// Prints and writes build/web/measurements.json:
//   download   bytes on the wire for the game's page (the server compresses), per file
//   firstFrame navigation start -> the first frame drawn on the canvas, ms (median of N loads)
//   busyFrame  the work of one real-time frame (step and draw) of the busy fixture scene, ms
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

const server = await support.startServer();
const result = {
  chromium: execFileSync(process.env.SALON_CHROMIUM || "/usr/bin/chromium", ["--version"]).toString().trim(),
  download: {}, firstFrame: {}, busyFrame: {},
};
try {
  // Download size and first frame: a new empty profile each load, so nothing is cached.
  const firsts = [];
  for (let i = 0; i < loads; ++i) {
    const b = await support.openBrowser();
    const sizes = {};
    b.page.on("requestfinished", async (req) => {
      const s = await req.sizes().catch(() => null);
      if (s) sizes[new URL(req.url()).pathname.slice(1) || "index.html"] = s.responseBodySize;
    });
    await support.openGame(b.page, server.url);
    firsts.push(await b.page.evaluate(() => Module.page.firstFrameAt));
    await b.page.waitForTimeout(300);
    if (i === 0) {
      result.download.files = sizes;
      result.download.totalBytes = Object.values(sizes).reduce((a, c) => a + c, 0);
    }
    await b.close();
  }
  result.firstFrame = { loads: firsts.map(round), medianMs: round(median(firsts)) };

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
