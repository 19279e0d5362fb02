#include "engine/audio/clip.h"

#include <cstring>
#include <fstream>
#include <iterator>

// Debian's stb_vorbis.h is the whole decoder: included once here, it is compiled here.
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>

namespace engine::audio {

namespace {

uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

} // namespace

bool decodeWav(const uint8_t* data, size_t size, Clip& out, std::string* error) {
    out = Clip();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF WAVE file");
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* pcm = nullptr;
    size_t pcmSize = 0;
    // Walk the chunks; every length is checked against what is left of the file.
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        size_t len = le32(chunk + 4);
        size_t left = size - pos - 8;
        if (len > left) len = left; // truncated files keep what they have
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16) return fail(error, "the fmt chunk is too short");
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = le32(chunk + 12);
            bits = le16(chunk + 22);
            if (format == 0xFFFE && len >= 26) format = le16(chunk + 8 + 24); // extensible
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = chunk + 8;
            pcmSize = len;
        }
        pos += 8 + len + (len & 1);
    }
    if (!format) return fail(error, "no fmt chunk");
    if (!pcm) return fail(error, "no data chunk");
    if (channels < 1 || channels > 8) return fail(error, "unsupported channel count");
    if (rate < 1000 || rate > 384000) return fail(error, "unsupported sample rate");
    const bool isFloat = format == 3;
    if (!((format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
          (isFloat && bits == 32)))
        return fail(error, "unsupported sample format (PCM 8/16/24/32 or float 32 only)");
    const size_t bytes = static_cast<size_t>(bits / 8);
    const size_t count =
        pcmSize / bytes / static_cast<size_t>(channels) * static_cast<size_t>(channels);
    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    out.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = pcm + i * bytes;
        int32_t v = 0;
        if (bits == 8) {
            v = (static_cast<int32_t>(s[0]) - 128) << 8;
        } else if (bits == 16) {
            v = static_cast<int16_t>(le16(s));
        } else if (bits == 24) {
            v = static_cast<int32_t>((s[0] << 8) | (s[1] << 16) |
                                     (static_cast<uint32_t>(s[2]) << 24)) >>
                16;
        } else if (isFloat) {
            float f;
            uint32_t raw = le32(s);
            std::memcpy(&f, &raw, 4);
            f = f != f ? 0.0f : f < -1.0f ? -1.0f : f > 1.0f ? 1.0f : f;
            v = static_cast<int32_t>(f * 32767.0f);
        } else {
            v = static_cast<int32_t>(le32(s)) >> 16;
        }
        out.samples[i] = static_cast<int16_t>(v);
    }
    return true;
}

bool decodeOgg(const uint8_t* data, size_t size, Clip& out, std::string* error) {
    out = Clip();
    if (size > 0x7fffffff) return fail(error, "file too large");
    int channels = 0, rate = 0;
    short* samples = nullptr;
    int frames = stb_vorbis_decode_memory(data, static_cast<int>(size), &channels, &rate, &samples);
    if (frames < 0 || !samples || channels < 1) {
        free(samples);
        return fail(error, "not an Ogg Vorbis stream stb_vorbis decodes");
    }
    out.channels = channels;
    out.sampleRate = rate;
    out.samples.assign(samples, samples + static_cast<size_t>(frames) * channels);
    free(samples);
    return true;
}

bool loadClip(const std::string& path, Clip& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot open the file");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return decodeOgg(bytes.data(), bytes.size(), out, error);
    return decodeWav(bytes.data(), bytes.size(), out, error);
}

} // namespace engine::audio
