// What the browser tests share: the static server on a free port, Debian's Chromium through
// playwright-core with a new empty profile per test, the driver through Module.drive, and a
// small PNG reader for what the canvas shows.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "..", "..");
export const site = process.env.SALON_WEB_SITE || path.join(root, "build", "web", "site");
const chromiumPath = process.env.SALON_CHROMIUM || "/usr/bin/chromium";

export const chromiumArgs = [
  "--enable-unsafe-swiftshader", // WebGL without a GPU
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// Starts tools/web/serve.py on a port the system picks; resolves to {url, stop}.
export function startServer() {
  return new Promise((resolve, reject) => {
    const child = spawn("python3",
      [path.join(root, "tools", "web", "serve.py"), "--dir", site, "--port", "0", "--quiet"],
      { stdio: ["ignore", "pipe", "inherit"] });
    let out = "";
    const timer = setTimeout(() => reject(new Error("the server did not start")), 10000);
    child.stdout.on("data", (d) => {
      out += d;
      const m = /serving (http:\/\/\S+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ url: m[1], stop: () => child.kill() });
      }
    });
    child.on("exit", (code) => reject(new Error("the server exited with " + code)));
  });
}

// A browser with a new empty profile; `errors` collects the page's console errors and
// uncaught exceptions.
export async function openBrowser({ touch = false, args = [] } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "salon-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: chromiumArgs.concat(args),
    hasTouch: touch,
    viewport: { width: 540, height: 960 },
  });
  // The game's page only: tabs it opens show other sites.
  const errors = [];
  const page = context.pages()[0] || (await context.newPage());
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  return {
    context,
    page,
    errors,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page and waits for its first drawn frame (or its failure message).
export async function openGame(page, url, query = "") {
  await page.goto(url + query);
  await page.waitForFunction(() => window.Module && Module.page &&
    (Module.page.firstFrameAt > 0 || Module.page.failed), null, { timeout: 60000 });
  const failed = await page.evaluate(() => Module.page.failed);
  if (failed) throw new Error("the page failed: " + failed);
}

// One driver command; the parsed answer.
export async function drive(page, command) {
  const line = typeof command === "string" ? command : JSON.stringify(command);
  return JSON.parse(await page.evaluate((l) => Module.drive(l), line));
}

// A game screen point (pixels, top left) -> the page point over the canvas.
export async function pagepoint(page, screen, size = [540, 960]) {
  const r = await page.evaluate(() => {
    const b = document.getElementById("canvas").getBoundingClientRect();
    return { x: b.left, y: b.top, w: b.width, h: b.height };
  });
  return { x: r.x + (screen[0] * r.w) / size[0], y: r.y + (screen[1] * r.h) / size[1] };
}

// Decodes an 8-bit RGB or RGBA PNG (what Chromium's screenshots are) to {width, height,
// channels, pixels}.
export function readPng(buffer) {
  const sig = "89504e470d0a1a0a";
  if (buffer.subarray(0, 8).toString("hex") !== sig) throw new Error("not a PNG");
  let at = 8, width = 0, height = 0, depth = 0, type = 0;
  const idat = [];
  while (at < buffer.length) {
    const len = buffer.readUInt32BE(at);
    const kind = buffer.toString("ascii", at + 4, at + 8);
    const data = buffer.subarray(at + 8, at + 8 + len);
    if (kind === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      depth = data[8];
      type = data[9];
      if (data[12] !== 0) throw new Error("interlaced PNGs are not read here");
    } else if (kind === "IDAT") {
      idat.push(data);
    }
    at += 12 + len;
  }
  if (depth !== 8 || (type !== 2 && type !== 6)) throw new Error("unsupported PNG format");
  const channels = type === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, pixels };
}

// How many different colours a picture holds (RGB only).
export function colourCount(png) {
  const seen = new Set();
  for (let i = 0; i < png.pixels.length; i += png.channels)
    seen.add((png.pixels[i] << 16) | (png.pixels[i + 1] << 8) | png.pixels[i + 2]);
  return seen.size;
}

// The grown-up gate as a grown-up answers it (tests/e2e/grown_up.py): the path of the button
// with the right sum (or a wrong one) on the open question panel.
export async function gateAnswer(page, right = true) {
  const text = async (p) =>
    (await drive(page, { cmd: "get", path: p, component: "Text", field: "text" })).value;
  const m = /(\d+) \+ (\d+) = \?/.exec(await text("GrownUpGate/Box/Question"));
  if (!m) throw new Error("the grown-up gate is not asking");
  const sum = Number(m[1]) + Number(m[2]);
  for (let i = 0; i < 3; ++i) {
    const p = `GrownUpGate/Box/Answer${i}`;
    if ((Number(await text(p + "/Label")) === sum) === right) return p;
  }
  throw new Error("no such answer on the gate");
}
