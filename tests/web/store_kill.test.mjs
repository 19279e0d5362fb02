// The browser's copy of the store, reloaded in the middle of writes: a loop in the page writes
// the game's kinds of values (coins, an unlock with its price, consent, picks) a frame at a
// time, and the page is reloaded at a random moment of it. After every reload the store reads
// whole, and each write's keys belong to one write, the last one or one before it.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { drive, openBrowser, openGame, site, startServer } from "./support.mjs";

let server;
before(async () => {
  assert.ok(fs.existsSync(path.join(site, "salon.wasm")), "build the web version first: ./run web --no-serve");
  server = await startServer();
});
after(() => server && server.stop());

const PAGE = "?drive&content=fixtures&scene=web_tap";

// The store after write number i (as the loop in the page writes it).
function expected(i) {
  const v = { write: i, TotalCoins: 1000 - 30 * i, PrivacyPolicy: i % 2, CharacterNumber: 1 + (i % 7), HairNumber: 1 + (i % 9) };
  for (let k = 1; k <= Math.min(i, 20); ++k) v["Lock_" + k] = 1;
  return v;
}

test("a reload in the middle of the store's writes leaves the last write or the one before", async () => {
  const b = await openBrowser({});
  try {
    const { page } = b;
    let seed = 20261224;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    let last = 0;
    for (let round = 0; round < 6; ++round) {
      await openGame(page, server.url, PAGE);
      const log = await drive(page, { cmd: "log" });
      assert.deepEqual(log.lines.filter((l) => /unreadable store/.test(l)), [], `round ${round}: the store did not read`);
      const values = (await drive(page, { cmd: "prefs" })).values;
      const write = values.write || 0;
      assert.ok(write >= last, `round ${round}: write ${write} after ${last}`);
      if (write > 0) {
        const mine = Object.fromEntries(Object.keys(values).filter((k) => k in expected(write) || k.startsWith("Lock_")).map((k) => [k, values[k]]));
        assert.deepEqual(mine, expected(write), `round ${round}`);
      }
      last = write;
      // Writes in a loop inside the page, one a frame, until the page goes away.
      await page.evaluate((start) => {
        const one = (i) => {
          const v = { write: i, TotalCoins: 1000 - 30 * i, PrivacyPolicy: i % 2, CharacterNumber: 1 + (i % 7), HairNumber: 1 + (i % 9) };
          for (let k = 1; k <= Math.min(i, 20); ++k) v["Lock_" + k] = 1;
          for (const [key, value] of Object.entries(v)) Module.drive(JSON.stringify({ cmd: "prefs_set", key, value }));
          Module.drive(JSON.stringify({ cmd: "step", frames: 1 }));
        };
        let i = start;
        const tick = () => { one(++i); setTimeout(tick, 0); };
        tick();
      }, write);
      await page.waitForTimeout(20 + Math.floor(random() * 200));
      await page.reload();
    }
    await openGame(page, server.url, PAGE);
    assert.ok(last > 0, "no write reached the store");
  } finally {
    await b.close();
  }
});
