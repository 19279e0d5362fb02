// The browser build played through Chromium: the page draws the game, real touch and mouse
// input reach it, Module.drive answers the driver's commands, the store outlives a reload,
// and nothing is logged as an error.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {
  colourCount, drive, openBrowser, openGame, pagepoint, readPng, root, site, gateAnswer, startServer,
} from "./support.mjs";

let server;
before(async () => {
  assert.ok(fs.existsSync(path.join(site, "salon.wasm")), "build the web version first: ./run web --no-serve");
  server = await startServer();
});
after(() => server && server.stop());

const TAP = "?drive&content=fixtures&scene=web_tap";
const probeCount = { cmd: "get", path: "Canvas", component: "DriverFixtureProbe", field: "count" };

async function withBrowser(options, fn) {
  const b = await openBrowser(options);
  try {
    await fn(b);
    assert.deepEqual(b.errors, [], "the page logged errors");
  } finally {
    await b.close();
  }
}

test("the game's page draws its first scene: the canvas is not one flat colour", async () => {
  await withBrowser({}, async ({ page }) => {
    await openGame(page, server.url);
    // A few real frames, then what the player sees.
    await page.waitForTimeout(500);
    const shot = readPng(await page.locator("#canvas").screenshot());
    assert.ok(shot.width > 100 && shot.height > 100, `canvas ${shot.width}x${shot.height}`);
    const colours = colourCount(shot);
    assert.ok(colours > 50, `the canvas shows only ${colours} colours`);
    const box = await page.locator("#canvas").boundingBox();
    assert.equal(Math.round(box.height), 960, "the canvas takes the page's full height");
  });
});

test("a tap through the touch screen presses the fixture's button", async () => {
  await withBrowser({ touch: true }, async ({ page }) => {
    await openGame(page, server.url, TAP);
    assert.equal((await drive(page, probeCount)).value, 0);
    const btn = await drive(page, { cmd: "find", path: "Canvas/TapBtn" });
    assert.equal(btn.ok, true);
    const at = await pagepoint(page, btn.screen);
    await page.touchscreen.tap(at.x, at.y);
    // The clock is stepped only by commands: the tap waits for the next frame.
    assert.equal((await drive(page, probeCount)).value, 0);
    await drive(page, { cmd: "step", frames: 2 });
    assert.equal((await drive(page, probeCount)).value, 1);
    // A tap beside the button presses nothing.
    const beside = await pagepoint(page, [btn.screen[0] + 200, btn.screen[1]]);
    await page.touchscreen.tap(beside.x, beside.y);
    await drive(page, { cmd: "step", frames: 2 });
    assert.equal((await drive(page, probeCount)).value, 1);
  });
});

test("a mouse click presses the other button, which adds ten", async () => {
  await withBrowser({}, async ({ page }) => {
    await openGame(page, server.url, TAP);
    const btn = await drive(page, { cmd: "find", path: "Canvas/AddBtn" });
    const at = await pagepoint(page, btn.screen);
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await drive(page, { cmd: "step", frames: 1 });
    await page.mouse.up();
    await drive(page, { cmd: "step", frames: 1 });
    assert.equal((await drive(page, probeCount)).value, 10);
  });
});

// Each full-screen ad on the fixture scene, pressed by the page's mouse and by its touch
// screen: a press on the button beneath it reaches nothing, a press on its close box (once
// it shows) closes it, and a video closed before its end pays nothing.
test("the page's mouse and touch close each full-screen ad on its box and reach nothing beneath", async () => {
  for (const touch of [false, true]) {
    await withBrowser({ touch }, async ({ page }) => {
      await openGame(page, server.url, TAP);
      const press = async (screen) => {
        const at = await pagepoint(page, screen);
        if (touch) {
          await page.touchscreen.tap(at.x, at.y);
        } else {
          await page.mouse.move(at.x, at.y);
          await page.mouse.down();
          await drive(page, { cmd: "step", frames: 1 });
          await page.mouse.up();
        }
        await drive(page, { cmd: "step", frames: 2 });
      };
      const tapBtn = (await drive(page, { cmd: "find", path: "Canvas/TapBtn" })).screen;
      let presses = 0;
      for (const format of ["AppOpen", "Interstitial", "Rewarded"]) {
        const how = `${format} by ${touch ? "touch" : "mouse"}`;
        await drive(page, { cmd: "call", path: "Canvas", component: "DriverFixtureProbe", method: "ShowAd", arg: format });
        await drive(page, { cmd: "step", frames: 1 });
        const count = (await drive(page, probeCount)).value;
        await press(tapBtn);
        assert.equal((await drive(page, probeCount)).value, count, `${how}: the button beneath heard nothing`);
        let ad = await drive(page, { cmd: "ad_screen" });
        await drive(page, { cmd: "step", seconds: ad.closeAfter - ad.shownFor + 0.1 });
        ad = await drive(page, { cmd: "ad_screen" });
        assert.equal(ad.closable, true, how);
        await press(ad.closeBox);
        assert.equal((await drive(page, { cmd: "ad_screen" })).showing, false, `${how}: closed on its box`);
        const result = await drive(page, { cmd: "get", path: "Canvas", component: "DriverFixtureProbe", field: "adResult" });
        assert.equal(result.value, "closed", format === "Rewarded" ? `${how}: a video closed early pays nothing` : `${how}: closed before its end`);
        presses += 2;
      }
      const counted = (await drive(page, { cmd: "stats" })).presses;
      assert.deepEqual(counted, touch ? { mouse: 0, touch: presses } : { mouse: presses, touch: 0 });
      await press(tapBtn);
      assert.equal((await drive(page, probeCount)).value, 1, "with no ad, the button takes the press");
    });
  }
});

test("Module.drive answers scene, step, find, get and prefs_set", async () => {
  await withBrowser({}, async ({ page }) => {
    await openGame(page, server.url, TAP);
    assert.deepEqual(await drive(page, { cmd: "scene" }), { ok: true, scene: "web_tap", index: 0 });
    // Launch ran frame 1; each step is 1/60 s of game time.
    assert.deepEqual(await drive(page, { cmd: "step", frames: 30 }), { ok: true, frame: 31, time: 0.516667 });
    assert.deepEqual(await drive(page, { cmd: "step", seconds: 0.5 }), { ok: true, frame: 61, time: 1.016667 });
    const found = await drive(page, { cmd: "find", path: "Canvas/TapBtn" });
    assert.equal(found.path, "Canvas/TapBtn");
    assert.deepEqual(found.screen, [270, 280]);
    assert.deepEqual(found.components, ["Transform", "UiRect", "Image", "Button"]);
    assert.deepEqual(await drive(page, { cmd: "get", path: "Canvas/TapBtn/Label", component: "Text", field: "text" }),
      { ok: true, value: "Tap" });
    assert.deepEqual(await drive(page, { cmd: "prefs_set", key: "Coins", value: 12 }), { ok: true });
    assert.deepEqual(await drive(page, { cmd: "prefs", key: "Coins" }), { ok: true, exists: true, value: 12 });
    // An id comes back; the clock answer after a scene that did not change.
    assert.deepEqual(await drive(page, { cmd: "scene", id: 7 }), { ok: true, scene: "web_tap", index: 0, id: 7 });
  });
});

// The same lines as natively get the same answers: the failures, and floats written as the
// engine holds them (the browser's C++ library formats them differently underneath).
test("driver lines answer as the executable does, failures and floats alike", async () => {
  const speed = (value) => JSON.stringify({ cmd: "set", path: "Canvas", component: "DriverFixtureProbe", field: "speed", value });
  const getSpeed = JSON.stringify({ cmd: "get", path: "Canvas", component: "DriverFixtureProbe", field: "speed" });
  const floats = [0.3, -0.025, 0.033333335, 1e-5, 123456.79, 1e20, 100, 2.5e-12];
  const lines = [
    ...floats.flatMap((v) => [speed(v), getSpeed]),
    "not json",
    JSON.stringify({ cmd: "bogus" }),
    JSON.stringify({ nocmd: 1 }),
    JSON.stringify({ cmd: "find", path: "Canvas/Nowhere" }),
    JSON.stringify({ cmd: "get", path: "Canvas", component: "DriverFixtureProbe", field: "nope" }),
    JSON.stringify({ cmd: "step", frames: -1 }),
    JSON.stringify({ cmd: "prefs_set", key: "k" }),
  ];
  // The game with the driver's test fixtures, as the web build has them.
  const native = path.join(root, "build", "salon_e2e");
  let expected = null;
  if (fs.existsSync(native)) {
    const out = execFileSync(native, ["--drive", "--headless", "--content",
      path.join(root, "tests", "web", "fixtures", "content"), "--scene", "web_tap",
      "--data", fs.mkdtempSync("/tmp/salon-native-")], { input: lines.join("\n") + "\n" });
    expected = out.toString().trim().split("\n").map((l) => JSON.parse(l));
  }
  await withBrowser({}, async ({ page }) => {
    await openGame(page, server.url, TAP);
    for (let i = 0; i < lines.length; ++i) {
      const answer = await drive(page, lines[i]);
      if (i < floats.length * 2) {
        assert.equal(answer.ok, true, lines[i]);
        if (i % 2) assert.equal(answer.value, floats[(i - 1) / 2], lines[i]);
      } else {
        assert.equal(answer.ok, false, lines[i]);
        assert.equal(typeof answer.error, "string");
      }
      if (expected) assert.deepEqual(answer, expected[i], lines[i]);
    }
    // Still answering after the failures.
    assert.equal((await drive(page, { cmd: "scene" })).ok, true);
  });
});

test("values saved before a reload are there after it", async () => {
  await withBrowser({}, async ({ page }) => {
    await openGame(page, server.url, TAP);
    assert.deepEqual(await drive(page, { cmd: "prefs", key: "Stars" }), { ok: true, exists: false, value: null });
    await drive(page, { cmd: "prefs_set", key: "Stars", value: 3 });
    await drive(page, { cmd: "step", frames: 1 }); // the end of a frame writes the store
    // Set and reloaded at once: leaving the page writes the store.
    await drive(page, { cmd: "prefs_set", key: "Name", value: "Mia" });
    await page.reload();
    await openGame(page, server.url, TAP);
    assert.deepEqual(await drive(page, { cmd: "prefs", key: "Stars" }), { ok: true, exists: true, value: 3 });
    assert.deepEqual(await drive(page, { cmd: "prefs", key: "Name" }), { ok: true, exists: true, value: "Mia" });
    // The game's own page keeps its own store.
    await openGame(page, server.url, "?drive");
    assert.deepEqual(await drive(page, { cmd: "prefs", key: "Stars" }), { ok: true, exists: false, value: null });
  });
});

test("the real-time page runs the game on the animation frame and pauses when hidden", async () => {
  await withBrowser({}, async ({ page }) => {
    await openGame(page, server.url, "?content=fixtures&scene=web_tap");
    const t0 = (await drive(page, { cmd: "stats" })).frame;
    await page.waitForTimeout(500);
    const t1 = (await drive(page, { cmd: "stats" })).frame;
    assert.ok(t1 - t0 >= 5, `only ${t1 - t0} frames ran in half a second`);
    // Hidden: the application pause, and no frames.
    await page.evaluate(() => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    const h0 = (await drive(page, { cmd: "stats" })).frame;
    await page.waitForTimeout(300);
    assert.equal((await drive(page, { cmd: "stats" })).frame, h0);
  });
});

test("a page without storage runs with the store in memory and says so once", async () => {
  await withBrowser({}, async ({ page, context }) => {
    await context.addInitScript(() => {
      Object.defineProperty(window, "localStorage", {
        get() { throw new DOMException("storage is off", "SecurityError"); },
      });
    });
    await openGame(page, server.url, TAP);
    assert.deepEqual(await drive(page, { cmd: "prefs_set", key: "k", value: 1 }), { ok: true });
    await drive(page, { cmd: "step", frames: 1 });
    assert.deepEqual(await drive(page, { cmd: "prefs", key: "k" }), { ok: true, exists: true, value: 1 });
    const log = await drive(page, { cmd: "log" });
    const lines = log.lines.filter((l) => /storage/.test(typeof l === "string" ? l : JSON.stringify(l)));
    assert.equal(lines.length, 1, JSON.stringify(log.lines));
  });
});

test("a missing asset pack is named on the page with a reload button", async () => {
  await withBrowser({}, async ({ page, errors }) => {
    await page.route("**/game.data", (route) => route.fulfill({ status: 404, body: "" }));
    await page.goto(server.url);
    await page.waitForFunction(() => window.Module && Module.page && Module.page.failed);
    const text = await page.locator("#problem").innerText();
    assert.match(text, /game\.data/);
    assert.match(text, /Reload/);
    // The browser itself reports the failed download; nothing else may.
    const others = errors.filter((e) => !/404/.test(e));
    errors.length = 0;
    assert.deepEqual(others, []);
  });
});

// Headless Chromium lets any page play sound, so here a page's AudioContext starts suspended
// as a phone's does until the first gesture.
test("sound starts with the first touch", async () => {
  await withBrowser({ touch: true }, async ({ page, context }) => {
    await context.addInitScript(() => {
      const Native = window.AudioContext;
      window.AudioContext = class extends Native {
        constructor(...a) { super(...a); this.suspend(); }
      };
    });
    await openGame(page, server.url, "?content=fixtures&scene=web_tap");
    await page.waitForTimeout(200);
    assert.deepEqual(await page.evaluate(() => Module.page.audioStates()), ["suspended"]);
    const at = await pagepoint(page, [270, 480]);
    await page.touchscreen.tap(at.x, at.y);
    await page.waitForFunction(() => Module.page.audioStates()[0] === "running", null, { timeout: 5000 });
  });
});

// Pages come premultiplied from the build; the browser's decoder must hand them over as they
// are (no second premultiply, no colour conversion), RGBA and 16-bit pages alike.
test("pages decoded by the browser draw the same pixels as the game's own decoder", async () => {
  const shots = {};
  for (const pictures of ["browser", "game"]) {
    await withBrowser({}, async ({ page }) => {
      const query = "?drive&seed=3&scene=SalonEntry" + (pictures === "game" ? "&pictures=game" : "");
      await openGame(page, server.url, query);
      const uploaded = await page.evaluate(() => Module.page.picturesUploaded);
      if (pictures === "browser") assert.ok(uploaded >= 2, `${uploaded} pages from the browser`);
      else assert.equal(uploaded, 0);
      shots[pictures] = readPng(await page.locator("#canvas").screenshot());
    });
  }
  const { browser, game } = shots;
  assert.ok(colourCount(game) > 100, "the scene is drawn");
  assert.equal(browser.width, game.width);
  let differ = 0;
  for (let i = 0; i < game.pixels.length; ++i) differ += browser.pixels[i] !== game.pixels[i];
  assert.equal(differ, 0, `${differ} channel values differ`);
});

// In real time a scene switches in once the browser has decoded its pages (the game then
// uploads them as they are instead of stopping to decode them itself): the splash moves on
// to the menu by itself, and the menu's pages the splash did not have were decoded first.
test("the menu after the splash waits for the browser to decode its pages", async () => {
  await withBrowser({}, async ({ page }) => {
    await openGame(page, server.url, "?scene=GameSplash");
    await page.waitForFunction(() => JSON.parse(Module.drive('{"cmd":"scene"}')).scene === "menu",
      null, { timeout: 30000, polling: 50 });
    const { ahead, plan } = await page.evaluate(async () => ({
      ahead: Module.page.picturesDecodedAhead,
      plan: await (await fetch("assets.json")).json(),
    }));
    const sets = new Set(plan.later.filter((f) => f.set).map((f) => f.path));
    const pages = (scene) => plan.scenes[scene].files.filter((f) => f.endsWith(".png") && !sets.has(f));
    const splash = new Set(pages("GameSplash"));
    const expected = pages("menu").filter((f) => !splash.has(f)).map((f) => "/salon/assets/" + f);
    assert.ok(expected.length > 0, "the menu has pages of its own");
    for (const f of expected) assert.ok(ahead.includes(f), `${f} decoded ahead (${ahead.join(", ")})`);
  });
});

test("a browser without WebGL is told so in words", async () => {
  await withBrowser({ args: ["--disable-3d-apis"] }, async ({ page }) => {
    await page.goto(server.url);
    await page.waitForFunction(() => window.Module === undefined && document.getElementById("problem").style.display === "flex");
    assert.match(await page.locator("#problem").innerText(), /WebGL/);
    assert.equal(await page.locator("#canvas").isVisible(), false);
  });
});

// The consent panel's privacy link on the game's own page: a new tab, the game stays.
test("a link the game opens goes to a new tab", async () => {
  await withBrowser({}, async ({ page, context }) => {
    // Nothing leaves this machine: the link's site answers from here.
    await context.route(/^https?:\/\/(?!127\.0\.0\.1)/, (route) =>
      route.fulfill({ status: 200, contentType: "text/html", body: "<p>policy</p>" }));
    await openGame(page, server.url);
    const link = await drive(page, { cmd: "find", path: "Canvas/Consent/Panel/PrivacyLink" });
    assert.equal(link.ok, true);
    const at = await pagepoint(page, link.screen);
    await page.mouse.click(at.x, at.y);
    // The link is a way out: a grown-up answers the gate's question first.
    await page.waitForFunction(() => JSON.parse(Module.drive(JSON.stringify(
      { cmd: "find", path: "GrownUpGate" }))).activeInHierarchy);
    const answer = await drive(page, { cmd: "find", path: await gateAnswer(page) });
    const right = await pagepoint(page, answer.screen);
    const popup = context.waitForEvent("page");
    await page.mouse.click(right.x, right.y);
    const tab = await popup;
    await tab.waitForLoadState();
    const opened = (await drive(page, { cmd: "events" })).events.filter((e) => e.kind === "open_url");
    assert.equal(opened.length, 1);
    assert.match(opened[0].url, /^https?:\/\//);
    assert.equal(new URL(tab.url()).href, new URL(opened[0].url).href);
    assert.equal(page.url(), server.url);
  });
});

// Remote configuration from an http address goes through the browser's fetch.
test("remote settings are fetched over http and saved; a failed fetch keeps nothing", async () => {
  const settings = JSON.stringify({ AdsSettings: { AdmobPings: 300 } });
  for (const [status, saved] of [[200, true], [500, false]]) {
    await withBrowser({}, async ({ page, context, errors }) => {
      const asked = [];
      await context.route("http://remote.invalid/**", (route) => {
        asked.push(route.request().url());
        return route.fulfill({ status, contentType: "application/json", body: status === 200 ? settings : "oops",
          headers: { "Access-Control-Allow-Origin": "*" } });
      });
      await openGame(page, server.url, "?drive&content=fixtures&scene=web_remote");
      assert.equal((await drive(page, { cmd: "call", path: "Remote", component: "FetchAdsRemoteSettings", method: "Initialize" })).ok, true);
      // The answer arrives between frames (the clock does not move meanwhile); the game
      // takes it on its next frame.
      for (let i = 0; i < 40 && asked.length === 0; ++i) await page.waitForTimeout(50);
      await page.waitForTimeout(300);
      await drive(page, { cmd: "step", frames: 2 });
      assert.deepEqual(asked, ["http://remote.invalid/ads.json"]);
      const stored = await drive(page, { cmd: "prefs", key: "AdsSettings_Key" });
      assert.equal(stored.exists, saved, JSON.stringify(stored));
      if (saved) assert.deepEqual(JSON.parse(stored.value), { AdmobPings: 300 });
      // The browser itself reports the failed request; nothing else may.
      const others = errors.filter((e) => !/status of 500/.test(e));
      errors.length = 0;
      assert.deepEqual(others, []);
    });
  }
});
