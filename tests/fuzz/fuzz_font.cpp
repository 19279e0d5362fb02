// Fuzz target: arbitrary bytes as the game's font file, loaded as the game loads it (the
// check, then stb_truetype's bake) and used for a line of text. A refused file must give
// one line and the built-in font; an accepted one must lay out inside its atlas. Under ASan
// nothing the bake reads may lie outside the bytes.
//
// A mutated file rarely keeps its table checksums, which the check verifies, so most inputs
// get them recomputed first (the last byte's low bit says which) and the fuzzer reaches the
// outlines behind them. The bake size comes from the last byte too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets/font.h"
#include "engine/core/log.h"

namespace {

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void fixChecksums(std::vector<uint8_t>& f) {
    if (f.size() < 12) return;
    const size_t tables = size_t(f[4]) << 8 | f[5];
    for (size_t i = 0; i < tables && 12 + 16 * (i + 1) <= f.size(); ++i) {
        uint8_t* rec = f.data() + 12 + 16 * i;
        const uint64_t offset = be32(rec + 8), length = be32(rec + 12);
        if (offset + length > f.size()) continue;
        const bool head = rec[0] == 'h' && rec[1] == 'e' && rec[2] == 'a' && rec[3] == 'd';
        uint32_t sum = 0;
        for (uint64_t at = 0; at < length; at += 4) {
            uint32_t word = 0;
            for (uint64_t k = 0; k < 4; ++k)
                word = word << 8 | (at + k < length ? f[offset + at + k] : 0);
            if (!(head && at == 8)) sum += word;
        }
        for (int k = 0; k < 4; ++k)
            rec[4 + k] = uint8_t(sum >> (24 - 8 * k));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::log::setEcho(false);
    // An exact copy on the heap, so a read one byte past the end is caught.
    std::vector<uint8_t> file(data, data + size);
    const uint8_t last = size ? data[size - 1] : 0;
    if (!(last & 1)) fixChecksums(file);
    const float bakeSize = 6.0f + static_cast<float>(last % 20);

    engine::assets::Font font;
    const size_t before = engine::log::count();
    const bool ok = font.loadBytes(file.data(), file.size(), "fuzz.otf", bakeSize);
    const size_t lines = engine::log::count() - before;
    if (ok == font.builtIn() || !font.loaded()) std::abort();
    if (lines != (ok ? 0u : 1u)) std::abort(); // a refusal is one line
    if (font.atlas().size() != size_t(font.atlasWidth()) * size_t(font.atlasHeight())) std::abort();

    std::vector<engine::draw::Quad> quads;
    engine::draw::Quad proto;
    font.layout("Hello, salon! \xC3\x89t\xC3\xA9 \xE2\x82\xAC 42?", {.size = 30},
                {0, 0, 200, 100}, proto, quads);
    for (const auto& q : quads)
        for (const auto& uv : q.uv)
            if (!(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1)) std::abort();
    engine::log::clear();
    return 0;
}
