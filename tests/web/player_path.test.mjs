// The player's path in Chromium, by touch alone: the page's own touch screen (Playwright's
// taps, and Chromium's touch events for drags) presses the game; the driver only steps the
// clock and reads state. Two runs from a fresh install, as natively: consent, the menu's
// app-open ad closed by a tap on its close box, the whole salon line for character 3 (the
// washing, the braiding scene her hairstyle leads to, the braid's decoration, the make-up
// with a locked item opened, the final show and home to the menu); and the video that opens
// character 2, closed early (no reward) and then watched to its end, and a wash with her.
// No scene loads, no setting of state, no calls and no ad shortcuts
// (tests/e2e/player_path_rules_test.py keeps them out of this file).
// And the level line from a fresh install: Play, the map, the spa level by drags (+10 a
// tool), Next. The canvas at each ad and at the end of each run goes to build/artifacts/web/.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { colourCount, drive, gateAnswer, openBrowser, openGame, pagepoint, readPng, site, startServer } from "./support.mjs";

let server;
before(async () => {
  assert.ok(fs.existsSync(path.join(site, "salon.wasm")), "build the web version first: ./run web --no-serve");
  server = await startServer();
});
after(() => server && server.stop());

const SHOTS = path.join(path.dirname(new URL(import.meta.url).pathname), "..", "..", "build", "artifacts", "web");
const KIND = { AppOpen: "app-open", Interstitial: "interstitial", Rewarded: "rewarded" };

// One run in a fresh browser: touch on the canvas, the driver for the clock and for reading.
class Player {
  constructor(page, cdp, run) {
    this.page = page;
    this.run = run;
    this.cdp = cdp;
    this.cursor = 0;
    this.seen = [];
    this.met = [];
    this.presses = 0; // the touches this run made on the canvas
  }

  async ask(command) {
    const a = await drive(this.page, command);
    assert.equal(a.ok, true, `${JSON.stringify(command)}: ${a.error}`);
    return a;
  }
  async step(seconds) { await this.ask({ cmd: "step", seconds }); }
  async frames(n) { await this.ask({ cmd: "step", frames: n }); }
  async find(p) { return this.ask({ cmd: "find", path: p }); }
  async get(p, component, field) { return (await this.ask({ cmd: "get", path: p, component, field })).value; }
  async pref(key) {
    const a = await this.ask({ cmd: "prefs", key });
    return a.exists ? a.value : null;
  }
  async shot(label) {
    fs.mkdirSync(SHOTS, { recursive: true });
    await this.page.locator("#canvas").screenshot({ path: path.join(SHOTS, `${this.run}_${label}.png`) });
  }
  async scene() { return (await this.ask({ cmd: "scene" })).scene; }
  async events(kind, match = {}) {
    const a = await this.ask({ cmd: "events", since: this.cursor });
    this.cursor = a.next;
    this.seen.push(...a.events);
    return this.seen.filter((e) => e.kind === kind && Object.entries(match).every(([k, v]) => e[k] === v));
  }
  async adOnScreen() {
    const s = await this.ask({ cmd: "ad_screen" });
    return s.showing ? s : null;
  }

  // A finger's tap on the canvas at a game screen point; the game sees it on the next frame.
  async tapScreen(screen) {
    const at = await pagepoint(this.page, screen);
    await this.page.touchscreen.tap(at.x, at.y);
    this.presses += 1;
    await this.frames(2);
  }
  async tap(p) {
    const o = await this.find(p);
    assert.equal(o.activeInHierarchy, true, `${p} is shown`);
    await this.tapScreen(o.screen);
  }
  // A finger pressed at the first screen point, moved through the others a frame each, lifted.
  async dragScreen(points) {
    const touch = async (type, p) => {
      const at = p ? await pagepoint(this.page, p) : null;
      await this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: at ? [{ x: at.x, y: at.y }] : [] });
    };
    await touch("touchStart", points[0]);
    this.presses += 1;
    await this.frames(1);
    for (const p of points.slice(1)) {
      await touch("touchMove", p);
      await this.frames(1);
    }
    await touch("touchEnd", null);
    await this.frames(1);
  }

  // Waits for the ad's close box (with `watch`, for its end), taps it; the format closed.
  async tapCloseBox(watch = false) {
    let ad = await this.adOnScreen();
    assert.ok(ad, "an ad is on screen");
    let wait = ad.closeAfter - ad.shownFor;
    if (watch) wait = Math.max(wait, ad.length - ad.shownFor);
    if (wait > 0) {
      await this.step(wait + 0.05);
      ad = await this.adOnScreen();
    }
    assert.equal(ad.closable, true, "its close box shows");
    await this.shot(`${KIND[ad.format]}_${this.met.length + 1}`);
    const closed = (await this.events("ad_closed", { format: ad.format })).length;
    await this.tapScreen(ad.closeBox);
    // (Another ad may follow at once: the app-open ad the return to the game asks for.)
    assert.equal((await this.events("ad_closed", { format: ad.format })).length, closed + 1,
      `a tap on the close box closed the ${KIND[ad.format]} ad`);
    this.met.push(ad.format);
    return ad.format;
  }
  async closeAds() {
    for (let i = 0; i < 10; ++i) {
      if (!(await this.adOnScreen())) return;
      await this.tapCloseBox();
    }
    assert.fail("ads keep coming");
  }
  async waitForAd(seconds = 10) {
    for (let t = 0; t < seconds; t += 0.25) {
      const ad = await this.adOnScreen();
      if (ad) return ad;
      await this.step(0.25);
    }
    return null;
  }
  // A scene switches in once its files have downloaded, and downloads arrive between
  // commands (in real time): wait a little game time, then give the page a moment.
  async waitScene(scene) {
    let last;
    for (let i = 0; i < 300; ++i) {
      last = await drive(this.page, { cmd: "wait", scene, timeout: 0.5 });
      if (last.ok) return;
      await this.page.waitForTimeout(50);
    }
    assert.fail(`${scene} did not come: ${last.error}`);
  }

  // ---- washing by touch ----------------------------------------------------------------

  async targets(field) {
    const paths = await this.get("Hub", "References", field);
    const out = [];
    for (const p of paths) out.push((await this.find(p)).screen);
    return out;
  }
  async sweep(tool, points) {
    await this.closeAds();
    const from = (await this.find(tool)).screen;
    await this.dragScreen([from, ...points]);
  }
  async kills() { return this.get("Comb", "Combdrag", "laceCounter"); }

  // ---- braiding, decoration, dress-up ----------------------------------------------------

  // Each arrow traced by one finger through its four checkpoints, a few moves between two.
  async braid() {
    await this.step(0.5);
    await this.closeAds();
    const arrows = (await this.ask({ cmd: "children", path: "Arrows" })).children;
    for (const arrow of arrows) {
      const pts = [];
      for (let k = 1; k <= 4; ++k) pts.push((await this.find(`Arrows/${arrow.name}/Coll${k}`)).screen);
      const path = [pts[0]];
      for (let k = 1; k < 4; ++k)
        for (let i = 1; i <= 4; ++i)
          path.push([pts[k - 1][0] + ((pts[k][0] - pts[k - 1][0]) * i) / 4,
            pts[k - 1][1] + ((pts[k][1] - pts[k - 1][1]) * i) / 4]);
      await this.closeAds();
      await this.dragScreen(path);
      await this.step(2);
    }
    const sections = (await this.ask({ cmd: "children", path: "Sections" })).children;
    assert.ok(sections.every((c) => c.active), "every braid section shows");
    while ((await this.find("Canvas/NextBtn")).localScale[0] < 1) await this.step(0.25);
    await this.closeAds();
    await this.tap("Canvas/NextBtn");
    await this.waitScene("7.BraidDecoration");
    for (const k of [1, 3]) {
      await this.closeAds();
      await this.tap(`Canvas/Buttons/Decor${k}`);
      await this.step(0.7);
    }
    await this.step(3);
    await this.closeAds();
    await this.tap("Canvas/NextBtn");
    await this.waitScene("MakeUp&DressUp");
  }

  // The blush tray's locked item opened at its price (nothing taken), worn; then the show.
  async dressUp() {
    const D = "DressUp/Canvas";
    await this.step(0.5);
    await this.closeAds();
    await this.tap(`${D}/mainGrid/Tab0`);
    const item = `${D}/Panels/Panel0/Items/5`;
    for (let i = 0; i < 4; ++i) {
      const at = (await this.find(item)).screen;
      if (at[0] >= 60 && at[0] <= 480) break;
      const dx = Math.max(-200, Math.min(200, 270 - at[0]));
      const from = [270 - dx / 2, at[1]];
      const path = [from];
      for (let k = 1; k <= 12; ++k) path.push([from[0] + (dx * k) / 12, from[1]]);
      await this.dragScreen(path);
      await this.step(1);
    }
    const coins = await this.pref("TotalCoins");
    await this.tap(`${item}/DU_Blush_5`);
    await this.tap(`${D}/UnlockPopup/Yes`);
    assert.equal((await this.find(`${item}/DU_Blush_5`)).activeInHierarchy, false, "the blush opened");
    assert.equal(await this.pref("DU_Blush_5"), 1);
    assert.equal(await this.pref("TotalCoins"), coins, "a dress-up item takes no coins");
    await this.tap(item);
    assert.equal(await this.get("DressUp/World/Characters/3/Blush", "Sprite", "sprite"), "dressup/blush_6");
    while ((await this.find(`${D}/mainGrid/Nextbtn`)).localScale[0] < 1) await this.step(0.25);
    await this.tap(`${D}/mainGrid/Nextbtn`);
    await this.step(1.1);
    await this.closeAds();
    assert.equal((await this.find(`${D}/FinalPopup`)).activeInHierarchy, true, "the final popup");
    fs.mkdirSync(SHOTS, { recursive: true });
    fs.writeFileSync(path.join(SHOTS, "salon_final_popup.png"), await this.page.locator("#canvas").screenshot());
    await this.tap(`${D}/FinalPopup/Home`);
    await this.waitScene("menu");
  }

  async wash(character) {
    const n = String(character);
    await this.step(2.5);
    await this.closeAds();
    for (const [tool, component, field] of [
      ["OilDropper", "Drag", "OilMask" + n], ["ShampooBottle", "ShampoDrag", "ShampoDrops" + n],
      ["Sponge", "spongeDrage", "shampoBubbles" + n], ["Shower", "showerDrag", "shampoBubbles" + n],
      ["Towel", "TowelDrag", "waterDrops" + n]]) {
      await this.sweep(tool, await this.targets(field));
      await this.step(2.2);
      await this.closeAds();
      if (tool !== "Towel")
        assert.ok(!(await this.find(tool)).components.includes(component), `${tool}: its stage ended`);
    }
    await this.step(5);
    await this.closeAds();
    const goal = (await this.find("combCollider")).screen;
    const comb = (await this.find("Comb")).screen;
    const path = [];
    for (let i = 1; i <= 20; ++i)
      path.push([comb[0] + ((goal[0] - comb[0]) * i) / 20, comb[1] + ((goal[1] - comb[1]) * i) / 20]);
    await this.sweep("Comb", path);
    await this.step(1.5);
    assert.equal((await this.find("LiceBoard")).activeInHierarchy, true, "the lice board popped up");
    for (let round = 0; round < 40 && (await this.kills()) < 19; ++round) {
      const lice = (await this.ask({ cmd: "children", path: "LiceBoard/Lice" })).children;
      for (const louse of lice) {
        if ((await this.kills()) >= 19) break;
        await this.closeAds();
        const o = await this.find("LiceBoard/Lice/" + louse.name);
        if (o.localScale[0] < 0.9) continue; // squashed: shrinking away
        await this.tapScreen(o.screen);
      }
      await this.step(0.2);
    }
    assert.equal(await this.kills(), 19, "the 19 lice tapped away");
    await this.step(1.5);
    await this.closeAds();
    await this.shot("washing_done");
  }
}

async function play(run, seed, fn) {
  const b = await openBrowser({ touch: true });
  try {
    const cdp = await b.context.newCDPSession(b.page);
    await openGame(b.page, server.url, `?drive&seed=${seed}`);
    const player = new Player(b.page, cdp, run);
    await fn(player, b);
    const presses = (await player.ask({ cmd: "stats" })).presses;
    assert.deepEqual(presses, { mouse: 0, touch: player.presses }, "every press was a touch");
    const unexpected = b.errors.filter((e) => !/status of 404/.test(e));
    assert.deepEqual(unexpected, [], "the page logged errors");
  } finally {
    await b.close();
  }
}

// Launch to the menu with the consent accepted by touch; the app-open ad that follows the
// menu: a tap beneath it reaches nothing, a tap on its close box closes it.
async function launchToMenu(p, meetAppOpen) {
  assert.equal(await p.scene(), "Launch");
  assert.equal((await p.find("Canvas/Consent")).activeInHierarchy, true, "the consent panel");
  await p.step(0.5);
  assert.deepEqual(await p.events("ad_request"), [], "no ad before Accept");
  await p.tap("Canvas/Consent/Panel/AcceptBtn");
  await p.tap(await gateAnswer(p.page)); // consent is a grown-up's
  assert.equal(await p.pref("PrivacyPolicy"), 1);
  await p.waitScene("menu");
  if (meetAppOpen) {
    const ad = await p.waitForAd();
    assert.ok(ad && ad.format === "AppOpen", "an app-open ad covers the menu");
    const salon = (await p.find("Canvas/SalonBtn")).screen;
    for (let i = 0; i < 3; ++i) await p.tapScreen(salon);
    await p.step(1);
    assert.equal(await p.scene(), "menu", "nothing beneath the ad heard the taps");
    assert.equal((await p.events("scene_load", { scene: "SalonEntry" })).length, 0);
    assert.equal(await p.tapCloseBox(), "AppOpen");
  }
  await p.step(0.5);
  await p.closeAds();
}

async function menuToCharacters(p) {
  await p.tap("Canvas/SalonBtn");
  await p.waitScene("SalonEntry");
  await p.step(1.2);
  await p.closeAds();
  await p.tap("Canvas/EnterBtn");
  await p.waitScene("CharacterSelection_vorla");
  assert.equal(await p.pref("TotalCoins"), 50);
  await p.step(0.5);
  await p.closeAds();
}

test("by touch in Chromium: the whole salon line for character 3, braided, to the final show and home", async () => {
  await play("run1", 11, async (p, b) => {
    await launchToMenu(p, true);
    const menu = readPng(await b.page.locator("#canvas").screenshot());
    assert.ok(colourCount(menu) > 40, "the menu is drawn");
    await menuToCharacters(p);
    await p.tap("Canvas/RightArrow");
    await p.tap("Canvas/RightArrow");
    assert.equal((await p.find("Canvas/Cards/3")).activeInHierarchy, true);
    await p.tap("Canvas/Cards/3");
    await p.waitScene("HairSelection_vorla");
    assert.equal(await p.pref("CharacterNumber"), 3);
    await p.step(0.5);
    await p.tap("Canvas/Styles/5");
    await p.waitScene("HairWashing");
    assert.equal(await p.pref("HairNumber"), 5);
    const ad = await p.waitForAd(5);
    assert.ok(ad && ad.format === "Interstitial", "the washing's interstitial");
    await p.tapScreen((await p.find("Canvas/HomeBtn")).screen); // beneath the ad
    await p.step(0.5);
    assert.equal(await p.scene(), "HairWashing", "the home button beneath heard nothing");
    assert.equal(await p.tapCloseBox(), "Interstitial");
    await p.wash(3);
    assert.equal(await p.pref("TotalCoins"), 80, "the washing credits 30 coins");
    await p.tap("Canvas/MakingBtn");
    await p.waitScene("6.HairBraided3");
    await p.braid();
    await p.dressUp();
    assert.equal(await p.pref("TotalCoins"), 80);
    const loads = (await p.events("scene_load")).map((e) => e.scene);
    assert.deepEqual(loads.slice(-5), ["HairWashing", "6.HairBraided3", "7.BraidDecoration", "MakeUp&DressUp", "menu"]);
    assert.deepEqual(p.met.slice(0, 2), ["AppOpen", "Interstitial"]);
    // Home again, an app-open ad may cover the menu: it is tapped away like the first.
    await p.step(1);
    await p.closeAds();
    assert.equal(await p.adOnScreen(), null);
    await p.shot("home");
    const home = readPng(await b.page.locator("#canvas").screenshot());
    assert.ok(colourCount(home) > 40, "the menu is drawn again");
  });
});

test("by touch in Chromium: the video opens character 2 only when watched to its end, then a wash", async () => {
  await play("run2", 12, async (p) => {
    await launchToMenu(p, false);
    await menuToCharacters(p);
    await p.tap("Canvas/RightArrow");
    const card = "Canvas/Cards/2";
    assert.equal(await p.get(card, "Button", "interactable"), false, "locked on a fresh install");
    const video = async () => {
      for (let i = 0; i < 40 && (await p.events("ad_loaded", { format: "Rewarded" })).length === 0; ++i)
        await p.step(0.5);
      await p.tap(card + "/Lock/WatchVideos");
      const ad = await p.waitForAd();
      assert.ok(ad && ad.format === "Rewarded", "the video shows");
      return ad;
    };
    const first = await video();
    assert.ok(first.closeAfter < first.length);
    await p.tapScreen((await p.find("Canvas/RightArrow")).screen); // beneath the video
    await p.step(0.3);
    assert.equal((await p.find(card)).activeInHierarchy, true, "the page beneath stayed");
    assert.equal(await p.tapCloseBox(), "Rewarded");
    await p.step(0.5);
    await p.closeAds();
    assert.deepEqual(await p.events("ad_reward"), [], "closed early: no reward");
    assert.notEqual(await p.pref("ch"), 1);
    assert.equal((await p.find(card + "/Lock")).activeInHierarchy, true);
    p.seen = [];
    await video();
    assert.equal(await p.tapCloseBox(true), "Rewarded");
    await p.step(0.5);
    await p.closeAds();
    assert.equal(await p.pref("ch"), 1, "watched to its end: the second character opens");
    assert.equal(await p.get(card, "Button", "interactable"), true);
    await p.tap(card);
    await p.waitScene("HairSelection_vorla");
    assert.equal(await p.pref("CharacterNumber"), 2);
    await p.tap("Canvas/Styles/2");
    await p.waitScene("HairWashing");
    await p.wash(2);
    await p.tap("Canvas/MakingBtn");
    await p.waitScene("HairMaking");
    await p.step(0.5);
    await p.shot("hair_making");
  });
});

// ---- the level line -------------------------------------------------------------------

// The running camera's world-to-screen map, from two world objects apart on both axes.
async function screenMap(p, a, b) {
  const [oa, ob] = [await p.find(a), await p.find(b)];
  const sx = (ob.screen[0] - oa.screen[0]) / (ob.position[0] - oa.position[0]);
  const sy = (ob.screen[1] - oa.screen[1]) / (ob.position[1] - oa.position[1]);
  return ([x, y]) => [oa.screen[0] + (x - oa.position[0]) * sx, oa.screen[1] + (y - oa.position[1]) * sy];
}

// Screen points a frame apart along a path of screen points, `frames` in all.
function along(points, frames) {
  const out = [];
  for (let i = 1; i <= frames; ++i) {
    const t = (i / frames) * (points.length - 1);
    const k = Math.min(points.length - 2, Math.floor(t));
    const f = t - k;
    out.push([points[k][0] + (points[k + 1][0] - points[k][0]) * f, points[k][1] + (points[k + 1][1] - points[k][1]) * f]);
  }
  return out;
}

test("by touch in Chromium: the level line's spa level from a fresh install, +10 a tool, back to the map", async () => {
  await play("level", 13, async (p) => {
    await launchToMenu(p, true);
    await p.tap("Canvas/PlayBtn");
    await p.waitScene("2.Selection");
    await p.step(2.5);
    await p.closeAds();
    assert.equal((await p.find("Canvas/AdLoading")).activeInHierarchy, false, "the map is uncovered");
    await p.tap("Canvas/Map/Level1");
    await p.waitScene("3.HairSPA");
    await p.step(0.5);
    await p.closeAds();
    assert.equal(await p.pref("TotalCoins"), null, "no coins yet");
    const screen = await screenMap(p, "Character", "Sponge");
    const hair = [0, 4.5];
    const scrub = [hair];
    for (let k = 0; k < 6; ++k) scrub.push([k % 2 ? -1.2 : 1.2, hair[1] + (k % 4 < 2 ? 0.2 : -0.2)]);
    const circle = [];
    for (let a = 0; a < 40; ++a) circle.push([0.8 * Math.cos(a / 4), 3.3 + 0.8 * Math.sin(a / 4)]);
    const tools = [["SpongeBtn", "Sponge", scrub, 150], ["ShowerBtn", "Shower", circle, 240], ["DryerBtn", "Dryer", circle, 240]];
    for (const [k, [button, tool, path, frames]] of tools.entries()) {
      await p.tap("Canvas/" + button);
      await p.step(0.8);
      await p.closeAds();
      const from = (await p.find(tool)).screen;
      await p.dragScreen([from, ...along(path.map(screen), frames)]);
      await p.step(0.5);
      assert.equal(await p.pref("TotalCoins"), 10 * (k + 1), `${tool}: +10`);
    }
    assert.ok((await p.get("Character/LongHair", "Sprite", "color"))[3] >= 1, "her long hair shows");
    await p.step(0.5);
    await p.closeAds();
    assert.equal((await p.find("Canvas/NextBtn")).localScale[0], 1, "Next grew in");
    await p.tap("Canvas/NextBtn");
    await p.waitScene("2.Selection");
    assert.equal(await p.pref("TotalCoins"), 30);
  });
});
