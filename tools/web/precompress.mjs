// Writes FILE.br beside each named file (brotli at its best setting) where it is missing or
// older than the file; tools/web/serve.py sends it to browsers that accept brotli. Files that
// do not shrink by at least 1% get none (the server then sends the file as it is).
//
//   node tools/web/precompress.mjs FILE...
import fs from "node:fs";
import zlib from "node:zlib";

for (const file of process.argv.slice(2)) {
  const out = file + ".br";
  const stat = fs.statSync(file);
  if (fs.existsSync(out) && fs.statSync(out).mtimeMs >= stat.mtimeMs) continue;
  const data = fs.readFileSync(file);
  const packed = zlib.brotliCompressSync(data, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_LGWIN]: zlib.constants.BROTLI_MAX_WINDOW_BITS,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
    },
  });
  if (packed.length > data.length * 0.99) {
    fs.rmSync(out, { force: true });
    continue;
  }
  fs.writeFileSync(out + ".part", packed);
  fs.renameSync(out + ".part", out);
}
