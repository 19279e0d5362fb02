// The services in Chromium: the menu's cross promotion fetched from a server on another
// port (CORS) and drawn, and a screenshot share that the page turns into a PNG download.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { drive, openBrowser, openGame, pagepoint, readPng, root, site, startServer, gateAnswer } from "./support.mjs";

let server;
before(async () => {
  assert.ok(fs.existsSync(path.join(site, "salon.wasm")), "build the web version first: ./run web --no-serve");
  server = await startServer();
});
after(() => server && server.stop());

// tests/e2e/promo_server.py: a descriptor of two apps (red, blue) and their pictures.
function startPromoServer() {
  return new Promise((resolve, reject) => {
    const child = spawn("python3", [path.join(root, "tests", "e2e", "promo_server.py")],
      { stdio: ["pipe", "pipe", "inherit"] });
    let out = "";
    const waiting = [];
    child.stdout.on("data", (d) => {
      out += d;
      for (;;) {
        const nl = out.indexOf("\n");
        if (nl < 0) break;
        const line = out.slice(0, nl);
        out = out.slice(nl + 1);
        const m = /^serving (\S+)/.exec(line);
        if (m) resolve({
          url: m[1],
          hits: () => new Promise((r) => { waiting.push(r); child.stdin.write("hits\n"); }),
          stop: () => child.stdin.end(),
        });
        else if (waiting.length) waiting.shift()(JSON.parse(line));
      }
    });
    child.on("exit", (code) => reject(new Error("the promotion server exited with " + code)));
  });
}

async function withBrowser(fn) {
  const b = await openBrowser();
  try {
    await fn(b);
    assert.deepEqual(b.errors, [], "the page logged errors");
  } finally {
    await b.close();
  }
}

// The browser cannot block a frame for a request: step a frame, let the page breathe, again.
async function stepUntil(page, done, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await done()) return true;
    await drive(page, { cmd: "step", frames: 1 });
    await page.waitForTimeout(20);
  }
  return false;
}

// A scene switches in once its files have downloaded, and downloads arrive between commands.
async function waitScene(page, scene) {
  let last;
  for (let i = 0; i < 300; ++i) {
    last = await drive(page, { cmd: "wait", scene, timeout: 0.5 });
    if (last.ok) return;
    await page.waitForTimeout(50);
  }
  assert.fail(`${scene} did not come: ${last.error}`);
}

// Full-screen ads are closed as a player does: by tapping their close box once it shows.
async function closeAds(page) {
  for (let i = 0; i < 40; ++i) {
    const ad = await drive(page, { cmd: "ad_screen" });
    if (!ad.showing || !ad.format) return;
    if (ad.closable && ad.closeBox)
      await drive(page, { cmd: "tap", x: ad.closeBox[0], y: ad.closeBox[1], space: "screen" });
    await drive(page, { cmd: "step", seconds: 0.5 });
  }
  assert.fail("a full-screen ad did not go away");
}

test("the menu's promotion card is fetched across origins and drawn", async () => {
  const promo = await startPromoServer();
  try {
    await withBrowser(async ({ page, context }) => {
      // Starting state: the data folder's settings point the promotion at the test server
      // (the page fills the data folder from the browser's storage before the game starts).
      await context.addInitScript((url) => localStorage.setItem("salon:/data/game/services.json",
        JSON.stringify({ descriptorAddress: url + "promo.json" })), promo.url);
      await openGame(page, server.url, "?drive");
      // Then as a player: the consent popup accepted, through the splash to the menu.
      await drive(page, { cmd: "step", frames: 2 });
      const accept = await drive(page, { cmd: "click", path: "Canvas/Consent/Panel/AcceptBtn" });
      assert.equal(accept.ok, true, JSON.stringify(accept));
      // The consent is a grown-up's: Accept asks the gate first.
      const consented = await drive(page, { cmd: "click", path: await gateAnswer(page) });
      assert.equal(consented.ok, true, JSON.stringify(consented));
      await waitScene(page, "menu");
      const card = "Canvas/CrossPromo/PromoImage";
      const shown = await stepUntil(page, async () =>
        (await drive(page, { cmd: "find", path: card })).active);
      assert.ok(shown, "the card came");
      const handler = { path: "Canvas/CrossPromo", component: "SelfCrossPromotionHandler" };
      const id = (await drive(page, { cmd: "get", ...handler, field: "id" })).value;
      assert.ok(["com.studio.red", "com.studio.blue"].includes(id), id);
      const hits = await promo.hits();
      assert.equal(hits["/promo.json"], 1);
      assert.equal((hits["/pic/0.png"] || 0) + (hits["/pic/1.png"] || 0), 2);
      // The picture itself is on the canvas, inside the card's frame, once the app-open ad
      // that greets the menu is tapped away by its close box.
      await closeAds(page);
      await drive(page, { cmd: "step", frames: 1 });
      const at = (await drive(page, { cmd: "find", path: card })).screen;
      const png = readPng(await page.locator("#canvas").screenshot());
      const x = Math.round((at[0] * png.width) / 540), y = Math.round((at[1] * png.height) / 960);
      const p = (y * png.width + x) * png.channels;
      const rgb = [png.pixels[p], png.pixels[p + 1], png.pixels[p + 2]];
      const want = id === "com.studio.red" ? [255, 0, 0] : [0, 0, 255];
      for (let c = 0; c < 3; ++c) assert.ok(Math.abs(rgb[c] - want[c]) < 40, `${rgb} vs ${want}`);
      // Its Play button opens the store page of that app.
      const play = await drive(page, { cmd: "click", path: card + "/PlayBtn" });
      assert.equal(play.ok, true, JSON.stringify(play));
      await drive(page, { cmd: "step", frames: 1 });
      const answered = await drive(page, { cmd: "click", path: await gateAnswer(page) });
      assert.equal(answered.ok, true, JSON.stringify(answered));
      const opened = (await drive(page, { cmd: "events" })).events.filter((e) => e.kind === "open_url");
      assert.deepEqual(opened.map((e) => e.url), ["https://play.google.com/store/apps/details?id=" + id]);
    });
  } finally {
    promo.stop();
  }
});

test("a screenshot share without a share sheet downloads the screen as a PNG", async () => {
  await withBrowser(async ({ page, context }) => {
    await context.addInitScript(() => { delete Navigator.prototype.share; });
    await openGame(page, server.url, "?drive&scene=AdTest");
    await drive(page, { cmd: "step", frames: 2 });
    const btn = await drive(page, { cmd: "find", path: "Canvas/ShareBtn" });
    const at = await pagepoint(page, btn.screen);
    const download = page.waitForEvent("download");
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await drive(page, { cmd: "step", frames: 1 });
    await page.mouse.up();
    await drive(page, { cmd: "step", frames: 6 });
    const file = await download;
    assert.match(file.suggestedFilename(), /^TempImages\d+_\d+\.png$/);
    const png = readPng(fs.readFileSync(await file.path()));
    assert.deepEqual([png.width, png.height], [540, 960]);
    const shares = (await drive(page, { cmd: "events" })).events.filter((e) => e.kind === "share");
    assert.equal(shares.length, 1);
    assert.match(shares[0].file, /\/SharedPictures\/TempImages\d+_\d+\.png$/);
  });
});
