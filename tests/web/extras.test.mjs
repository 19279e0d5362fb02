// The grown-up gate and the gallery of looks in Chromium, across reloads: a wrong answer
// keeps the consent open through a reload and a right one is remembered after it; a look
// finished by touch is kept in the browser's local storage and is in the menu's gallery after
// a reload, shared behind the gate.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { drive, gateAnswer, openBrowser, openGame, pagepoint, site, startServer } from "./support.mjs";

let server;
before(async () => {
  assert.ok(fs.existsSync(path.join(site, "salon.wasm")), "build the web version first: ./run web --no-serve");
  server = await startServer();
});
after(() => server && server.stop());

async function withBrowser(fn) {
  const b = await openBrowser();
  try {
    await fn(b);
    assert.deepEqual(b.errors, [], "the page logged errors");
  } finally {
    await b.close();
  }
}

async function ask(page, command) {
  const a = await drive(page, command);
  assert.equal(a.ok, true, `${JSON.stringify(command)}: ${a.error}`);
  return a;
}

// A click of the page's mouse on an object, the driven clock stepped around it.
async function press(page, p) {
  const at = await pagepoint(page, (await ask(page, { cmd: "find", path: p })).screen);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await ask(page, { cmd: "step", frames: 1 });
  await page.mouse.up();
  await ask(page, { cmd: "step", frames: 2 });
}

const shown = async (page, p) => (await ask(page, { cmd: "find", path: p })).activeInHierarchy;
const pref = async (page, key) => (await ask(page, { cmd: "prefs", key })).value;

// Steps in short bits with real time between them, so later downloads can arrive.
async function until(page, done, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await done()) return true;
    await drive(page, { cmd: "step", seconds: 0.25 });
    await page.waitForTimeout(30);
  }
  return false;
}

async function closeAds(page) {
  for (let i = 0; i < 100; ++i) {
    const ad = await ask(page, { cmd: "ad_screen" });
    if (!ad.showing || !ad.format) return;
    if (ad.closable && ad.closeBox) {
      await ask(page, { cmd: "tap", x: ad.closeBox[0], y: ad.closeBox[1], space: "screen" });
    }
    await ask(page, { cmd: "step", seconds: 0.25 });
  }
  throw new Error("an ad stayed on screen");
}

test("the consent's Accept waits for a grown-up's answer, across reloads", async () => {
  await withBrowser(async ({ page }) => {
    await openGame(page, server.url, "?drive");
    await ask(page, { cmd: "step", frames: 2 });
    const accept = "Canvas/Consent/Panel/AcceptBtn";
    await press(page, accept);
    assert.equal(await shown(page, "GrownUpGate"), true, "the gate asks first");
    await press(page, await gateAnswer(page, false));
    assert.equal(await shown(page, "GrownUpGate"), false);
    await ask(page, { cmd: "step", seconds: 1 });
    assert.equal(await pref(page, "PrivacyPolicy"), null, "a wrong answer accepts nothing");
    await page.reload();
    await openGame(page, server.url, "?drive");
    await ask(page, { cmd: "step", frames: 2 });
    assert.equal(await shown(page, "Canvas/Consent"), true, "still asked after the reload");
    await press(page, accept);
    await press(page, await gateAnswer(page, true));
    assert.equal(await pref(page, "PrivacyPolicy"), 1);
    await ask(page, { cmd: "step", frames: 2 }); // the end of a frame writes the store
    await page.reload();
    await openGame(page, server.url, "?drive");
    await ask(page, { cmd: "step", frames: 2 });
    assert.equal(await shown(page, "Canvas/Consent"), false, "accepted before the reload");
    const opened = (await ask(page, { cmd: "events" })).events.filter((e) => e.kind === "open_url");
    assert.deepEqual(opened, []);
  });
});

test("a finished look stays in the gallery across a reload and is shared behind the gate", async () => {
  await withBrowser(async ({ page, context }) => {
    await context.addInitScript(() => { delete Navigator.prototype.share; });
    await openGame(page, server.url, "?drive&scene=DressUp");
    const tray = "DressUp/Canvas";
    assert.ok(await until(page, async () => shown(page, tray + "/mainGrid/Tab2")), "the dress-up");
    await closeAds(page);
    await press(page, tray + "/mainGrid/Tab2");
    await press(page, tray + "/Panels/Panel2/Items/0");
    const next = tray + "/mainGrid/Nextbtn";
    assert.ok(await until(page, async () =>
      (await ask(page, { cmd: "find", path: next })).localScale[0] >= 1), "the Next button");
    await closeAds(page);
    await press(page, next);
    const keeper = { cmd: "get", path: "DressUp/LookKeeper", component: "LookKeeper", field: "saved" };
    assert.ok(await until(page, async () => (await ask(page, keeper)).value !== ""), "the look kept");
    const saved = (await ask(page, keeper)).value;
    assert.match(saved, /^\/data\/game\/gallery\/look_000001\.png$/);
    const stored = await page.evaluate((p) => localStorage.getItem("salon:" + p), saved);
    assert.ok(stored && stored.startsWith("base64:iVBORw0KGgo"), "the PNG is in local storage");

    await page.reload();
    await openGame(page, server.url, "?drive&scene=menu");
    assert.ok(await until(page, async () => shown(page, "Canvas/GalleryBtn")), "the menu");
    await closeAds(page);
    await press(page, "Canvas/GalleryBtn");
    const gallery = (field) => ask(page, { cmd: "get", path: "Gallery", component: "LookGallery", field });
    assert.equal((await gallery("looks")).value, 1, "listed after the reload");
    assert.equal((await gallery("file")).value, saved);
    assert.equal(await shown(page, "Gallery/Panel/Frame/Picture"), true);
    const download = page.waitForEvent("download");
    await press(page, "Gallery/Panel/Frame/ShareBtn");
    await press(page, await gateAnswer(page, true));
    await ask(page, { cmd: "step", frames: 2 });
    const shares = (await ask(page, { cmd: "events" })).events.filter((e) => e.kind === "share");
    assert.deepEqual(shares.map((s) => s.file), [saved]);
    assert.equal((await download).suggestedFilename(), "look_000001.png");
  });
});
