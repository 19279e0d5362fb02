// Fuzz target: arbitrary bytes as a sound clip, read as the game reads one: by its first
// bytes an Ogg Vorbis stream (the page check, then stb_vorbis) or a WAV file. A refused
// clip must say why in one line; a decoded one must hold whole frames.
//
// Mutated Ogg pages rarely keep their checksums, so most inputs get them recomputed first
// (the last byte's low bit says which) and stb_vorbis sees the packets behind them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/clip.h"

namespace {

uint32_t crc(const uint8_t* p, size_t n, uint32_t c) {
    for (size_t i = 0; i < n; ++i) {
        c ^= uint32_t(p[i]) << 24;
        for (int k = 0; k < 8; ++k)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04c11db7u : c << 1;
    }
    return c;
}

void fixPageChecksums(std::vector<uint8_t>& f) {
    size_t pos = 0;
    while (pos + 27 <= f.size() && std::memcmp(f.data() + pos, "OggS", 4) == 0) {
        const size_t segments = f[pos + 26];
        if (pos + 27 + segments > f.size()) return;
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            length += f[pos + 27 + i];
        if (pos + length > f.size()) return;
        std::memset(f.data() + pos + 22, 0, 4);
        const uint32_t c = crc(f.data() + pos, length, 0);
        for (int k = 0; k < 4; ++k)
            f[pos + 22 + k] = uint8_t(c >> (8 * k));
        pos += length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size); // exact size: a read past it is caught
    engine::audio::Clip clip;
    std::string why;
    bool ok;
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) {
        if (!(data[size - 1] & 1)) fixPageChecksums(file);
        ok = engine::audio::decodeOgg(file.data(), file.size(), clip, &why);
    } else {
        ok = engine::audio::decodeWav(file.data(), file.size(), clip, &why);
    }
    if (!ok && (why.empty() || why.find('\n') != std::string::npos)) std::abort();
    if (ok) {
        if (clip.channels < 1 || clip.sampleRate <= 0) std::abort();
        if (clip.samples.size() % static_cast<size_t>(clip.channels) != 0) std::abort();
    }
    return 0;
}
