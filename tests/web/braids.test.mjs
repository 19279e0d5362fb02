// The level line's braid in Chromium, by touch: from the map to the braid screen, braid 2
// bought for coins and picked, its arrows traced with a finger, the braid decorated (one
// decoration kept on the hair, one dropped off it) and Next to the dress-up. The run starts
// with 100 coins stored; from then on the page's touch screen plays and the driver only
// steps the clock and reads state.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { colourCount, drive, openBrowser, openGame, pagepoint, readPng, root, site, startServer, gateAnswer } from "./support.mjs";

let server;
before(async () => {
  assert.ok(fs.existsSync(path.join(site, "salon.wasm")), "build the web version first: ./run web --no-serve");
  server = await startServer();
});
after(() => server && server.stop());

const SHOTS = path.join(root, "build", "artifacts", "web");

class Finger {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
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
  async scene() { return (await this.ask({ cmd: "scene" })).scene; }
  // The one object carrying that component (a scene's controller, wherever it stands).
  async holder(component) {
    const paths = (await this.ask({ cmd: "objects", component })).paths;
    assert.equal(paths.length, 1, `one ${component}`);
    return paths[0];
  }

  async closeAds() {
    for (let i = 0; i < 20; ++i) {
      const ad = await this.ask({ cmd: "ad_screen" });
      if (!ad.showing) return;
      if (!ad.closable) {
        await this.step(0.5);
        continue;
      }
      await this.tapScreen(ad.closeBox);
    }
    assert.fail("an ad would not close");
  }
  async tapScreen(screen) {
    const at = await pagepoint(this.page, screen);
    await this.page.touchscreen.tap(at.x, at.y);
    await this.frames(2);
  }
  async tap(p) {
    await this.closeAds();
    const o = await this.find(p);
    assert.equal(o.activeInHierarchy, true, `${p} is shown`);
    await this.tapScreen(o.screen);
  }
  // A finger pressed at the first screen point, moved through the others a frame each, lifted.
  async dragScreen(points) {
    await this.closeAds();
    const touch = async (type, p) => {
      const at = p ? await pagepoint(this.page, p) : null;
      await this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: at ? [{ x: at.x, y: at.y }] : [] });
    };
    await touch("touchStart", points[0]);
    await this.frames(1);
    for (const p of points.slice(1)) {
      await touch("touchMove", p);
      await this.frames(1);
    }
    await touch("touchEnd", null);
    await this.frames(1);
  }
  // Downloads arrive between commands, in real time: a scene switches in once they are there.
  async waitScene(scene) {
    let last;
    for (let i = 0; i < 300; ++i) {
      last = await drive(this.page, { cmd: "wait", scene, timeout: 0.5 });
      if (last.ok) return;
      await this.page.waitForTimeout(50);
    }
    assert.fail(`${scene} did not come: ${last.error}`);
  }
  async shot(name) {
    fs.mkdirSync(SHOTS, { recursive: true });
    const png = await this.page.locator("#canvas").screenshot({ path: path.join(SHOTS, name + ".png") });
    assert.ok(colourCount(readPng(png)) > 40, `${name} is drawn`);
  }
}

// The straight line from a to b in n finger moves.
function line(a, b, n) {
  const out = [];
  for (let i = 1; i <= n; ++i) out.push([a[0] + ((b[0] - a[0]) * i) / n, a[1] + ((b[1] - a[1]) * i) / n]);
  return out;
}

test("by touch in Chromium: braid 2 bought, picked, traced and decorated", async () => {
  const b = await openBrowser({ touch: true });
  try {
    const f = new Finger(b.page, await b.context.newCDPSession(b.page));
    await openGame(b.page, server.url, "?drive&seed=21");
    await f.ask({ cmd: "prefs_set", key: "TotalCoins", value: 100 }); // the starting state

    await f.step(0.5);
    await f.tap("Canvas/Consent/Panel/AcceptBtn");
    await f.tap(await gateAnswer(f.page)); // consent is a grown-up's
    await f.waitScene("menu");
    await f.step(4);
    await f.tap("Canvas/PlayBtn");
    await f.waitScene("2.Selection");
    await f.step(3);
    await f.closeAds();
    await f.tap("Canvas/Map/Level3");
    await f.waitScene("6.1.HairBraidSelec");
    await f.step(0.5);
    await f.closeAds();

    assert.equal(await f.get("Canvas/Braids/Braid2", "Button", "interactable"), false, "braid 2 is locked");
    await f.tap("Canvas/Braids/Braid2/Braid2Lock");
    await f.tap("Canvas/Confirm/Yes");
    assert.equal(await f.pref("TotalCoins"), 70);
    assert.equal(await f.pref("Braid2Lock"), 1);
    await f.shot("braids_selection_bought");
    await f.tap("Canvas/Braids/Braid2");
    await f.waitScene("6.HairBraided2");
    assert.equal((await f.ask({ cmd: "scene" })).index, 9);

    const arrows = await f.get(await f.holder("Braid1Obj"), "Braid1Obj", "AllWorking_Arrows");
    for (const [n, arrow] of arrows.entries()) {
      for (let i = 0; i < 100 && !(await f.find(arrow)).activeInHierarchy; ++i) await f.frames(3);
      const points = [];
      for (let k = 1; k <= 4; ++k) points.push((await f.find(`${arrow}/Coll${k}`)).screen);
      const stroke = [points[0]];
      for (let k = 1; k < 4; ++k) stroke.push(...line(points[k - 1], points[k], 6));
      await f.dragScreen(stroke);
      const section = await f.get(`${arrow}/Coll4`, "Col4", "Braid_To_On");
      assert.equal((await f.find(section)).activeInHierarchy, true, `step ${n + 1} shows its braid`);
      if (n === 0) await f.shot("braids_step1");
    }
    await f.step(2);
    assert.deepEqual((await f.find("Canvas/NextBtn")).localScale, [1, 1, 0], "Next grew in");
    await f.shot("braids_traced");
    await f.tap("Canvas/NextBtn");
    await f.waitScene("7.BraidDecoration");
    const shown = [];
    for (const braid of await f.get(await f.holder("BraidDecorObj"), "BraidDecorObj", "All_Braids"))
      if ((await f.find(braid)).activeInHierarchy) shown.push(braid.split("/").pop());
    assert.deepEqual(shown, ["Braid7"], "the braid just made, entry 2");

    const decorations = async () => (await f.ask({ cmd: "objects", component: "BraidDecorDrag" })).paths;
    const throwOne = async (button) => {
      const before = await decorations();
      await f.tap(`Canvas/Buttons/Decor${button}`);
      await f.step(0.6);
      const made = (await decorations()).filter((p) => !before.includes(p));
      assert.equal(made.length, 1, "one decoration landed");
      return made[0];
    };
    await f.step(0.5);
    const kept = await throwOne(0);
    const from = (await f.find(kept)).screen;
    const to = [from[0] + 30, from[1] + 40];
    await f.dragScreen([from, ...line(from, to, 8)]);
    await f.step(0.5);
    assert.ok((await decorations()).includes(kept), "let go on the hair, it stays");
    const gone = await throwOne(3);
    const at = (await f.find(gone)).screen;
    const tray = (await f.find("Canvas/Buttons/Decor3")).screen;
    await f.dragScreen([at, ...line(at, tray, 10)]);
    await f.step(0.4);
    assert.deepEqual(await decorations(), [kept], "dropped off the hair, it goes");
    await f.step(3);
    await f.shot("braids_decorated");
    await f.tap("Canvas/NextBtn");
    await f.waitScene("MakeUp&DressUp");

    const unexpected = b.errors.filter((e) => !/status of 404/.test(e));
    assert.deepEqual(unexpected, [], "the page logged errors");
  } finally {
    await b.close();
  }
});
