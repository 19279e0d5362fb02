/*
 * Turns WAV or Ogg Vorbis bytes into interleaved 16-bit samples, or works out how long they run.
 * loadClip() and clipSeconds() read the file whole and pick the format by its first four bytes.
 * The Ogg path keeps a fixed order: checkOggPages() proves the page structure, which packet() and
 * lastGranule() then rely on without checks of their own, and the comment and setup headers are
 * checked before stb_vorbis sees the stream. Reading and decoding report failure through fail(),
 * which stores the reason when the caller gave somewhere to put it.
 */
#include "engine/audio/clip.h"

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>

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

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

} // namespace

bool decodeWav(const uint8_t* data, size_t size, Clip& out, std::string* error) {
    out = Clip();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF WAVE file");
    // A later fmt or data chunk replaces an earlier one, and the format is judged only after the
    // walk, so the two may come in either order.
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* pcm = nullptr;
    size_t pcmSize = 0;
    // Walk the chunks; every length is checked against what is left of the file.
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        size_t len = le32(chunk + 4);
        // The loop condition leaves at least 8 bytes from pos, so this cannot wrap below zero.
        size_t left = size - pos - 8;
        if (len > left) {
            std::string id;
            for (int k = 0; k < 4; ++k)
                id += chunk[k] >= 0x20 && chunk[k] < 0x7f ? static_cast<char>(chunk[k]) : '?';
            return fail(error, "its \"" + id + "\" chunk is cut short (the file ends early)");
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16) return fail(error, "the fmt chunk is too short");
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = le32(chunk + 12);
            bits = le16(chunk + 22);
            // The extensible form keeps the true format code in the first two bytes of its
            // sub-format field, 24 bytes into the chunk's data, hence the 26 bytes needed.
            if (format == 0xFFFE && len >= 26) format = le16(chunk + 8 + 24); // extensible
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = chunk + 8;
            pcmSize = len;
        }
        // Chunks start on even offsets: a length of 5 is followed by a pad byte, so pos moves by
        // 14. After an odd last chunk pos may pass the end by one, and the loop condition ends the
        // walk.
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
    // Dividing by the channels and multiplying back drops a partial last frame: 10 bytes of 16-bit
    // stereo give 10 / 2 / 2 * 2 = 4 samples, and the last 2 bytes are left.
    const size_t count =
        pcmSize / bytes / static_cast<size_t>(channels) * static_cast<size_t>(channels);
    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    out.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = pcm + i * bytes;
        int32_t v = 0;
        if (bits == 8) {
            // 8-bit WAV is unsigned with silence at 128: 0 becomes -32768, 128 becomes 0, 255
            // becomes 32512.
            v = (static_cast<int32_t>(s[0]) - 128) << 8;
        } else if (bits == 16) {
            v = static_cast<int16_t>(le16(s));
        } else if (bits == 24) {
            // The three bytes fill the top of a 32-bit word so the sign lands in place, and the
            // shift keeps the upper 16 bits: hex bytes 56 34 12 give 0x12345600, then 0x1234.
            v = static_cast<int32_t>((s[0] << 8) | (s[1] << 16) |
                                     (static_cast<uint32_t>(s[2]) << 24)) >>
                16;
        } else if (isFloat) {
            float f;
            uint32_t raw = le32(s);
            std::memcpy(&f, &raw, 4);
            // NaN differs from itself and becomes 0; other values are clamped first, because
            // converting a float outside the integer's range is undefined. 1.0 gives 32767 and
            // -1.0 gives -32767.
            f = f != f ? 0.0f : f < -1.0f ? -1.0f : f > 1.0f ? 1.0f : f;
            v = static_cast<int32_t>(f * 32767.0f);
        } else {
            v = static_cast<int32_t>(le32(s)) >> 16;
        }
        out.samples[i] = static_cast<int16_t>(v);
    }
    return true;
}

namespace {

// The Ogg page checksum: CRC-32 with polynomial 0x04c11db7, no reflection, starting at 0.
uint32_t oggCrc(const uint8_t* p, size_t n, uint32_t crc = 0) {
    // Built once, at the first call: entry i is the remainder of byte i pushed through eight
    // steps, so the loop below takes a byte at a time instead of a bit.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    // Passing the last result back as crc continues the sum, which lets checkOggPages() feed a
    // page in three pieces.
    for (size_t i = 0; i < n; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xff];
    return crc;
}

// The granule position of the last page of pages already checked whole.
uint64_t lastGranule(const uint8_t* data, size_t size) {
    size_t pos = 0, last = 0;
    // A page is 27 header bytes, one length byte per segment (the count is byte 26), then the
    // bytes those lengths add up to.
    while (pos + 27 <= size) {
        last = pos;
        size_t body = 0;
        for (size_t i = 0; i < data[pos + 26]; ++i)
            body += data[pos + 27 + i];
        pos += 27 + data[pos + 26] + body;
    }
    uint64_t g = 0;
    for (int k = 7; k >= 0; --k)
        g = g << 8 | data[last + 6 + k];
    return g;
}

// Packet n of a stream whose pages are whole (0: identification, 1: comments, 2: setup),
// put together from its segments across pages.
std::vector<uint8_t> packet(const uint8_t* data, size_t size, int n) {
    std::vector<uint8_t> out;
    int index = 0;
    size_t pos = 0;
    while (pos + 27 <= size) {
        const size_t segments = data[pos + 26];
        const uint8_t* lacing = data + pos + 27;
        const uint8_t* body = lacing + segments;
        size_t at = 0;
        for (size_t i = 0; i < segments; ++i) {
            if (index == n) out.insert(out.end(), body + at, body + at + lacing[i]);
            at += lacing[i];
            // A segment of 255 bytes says the packet goes on, a shorter one ends it: 600 bytes are
            // laced as 255, 255, 90, and 510 bytes as 255, 255, 0. index moves only at such an
            // end, so a packet carries over page boundaries.
            if (lacing[i] < 255 && index++ == n) return out;
        }
        pos += 27 + segments + at;
    }
    return out;
}

// stb_vorbis takes the comment header's lengths on trust (a length of 0xffffffff makes it
// write before its buffer), so they are checked against the packet first.
std::string checkComments(const std::vector<uint8_t>& p) {
    const std::string bad = "its comment header is malformed (damaged?)";
    if (p.size() < 7 + 4 + 4 || p[0] != 3 || std::memcmp(p.data() + 1, "vorbis", 6) != 0)
        return bad;
    size_t at = 7;
    // at never passes p.size(), so the subtractions here and below cannot wrap.
    auto length = [&](size_t& out) {
        if (p.size() - at < 4) return false;
        out = le32(p.data() + at);
        at += 4;
        return true;
    };
    size_t vendor = 0, count = 0;
    if (!length(vendor) || vendor > p.size() - at) return bad;
    at += vendor;
    // Each comment needs at least its 4-byte length, so 40 bytes left can hold at most 10; a
    // larger count is refused before the loop.
    if (!length(count) || count > (p.size() - at) / 4) return bad;
    for (size_t i = 0; i < count; ++i) {
        size_t n = 0;
        if (!length(n) || n > p.size() - at) return bad;
        at += n;
    }
    return at < p.size() ? "" : bad; // the framing byte follows
}

// Vorbis packs bits least significant first.
struct Bits {
    const std::vector<uint8_t>& p;
    size_t at = 0;
    // Reads past the end give zero bits and leave at where it is, so the caller tells a short
    // packet by over(), not by the value.
    uint32_t get(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n && at / 8 < p.size(); ++i, ++at)
            v |= static_cast<uint32_t>(p[at / 8] >> (at % 8) & 1) << i;
        return v;
    }
    bool over() const { return at / 8 >= p.size(); }
};

// Bits needed to write n: ilog(0) = 0, ilog(7) = 3, ilog(8) = 4.
int ilog(uint32_t n) {
    int bits = 0;
    for (; n; n >>= 1)
        ++bits;
    return bits;
}

// Walks the setup header's codebooks as stb_vorbis reads them. Its lookup size of a
// codebook is worked out in floating point (r^dimensions against the entry count) and cast
// to int: a codebook of many dimensions overflows that cast. Codebooks stb_vorbis would
// refuse anyway end the walk; it refuses them itself.
std::string checkCodebooks(const std::vector<uint8_t>& p) {
    if (p.size() < 8 || p[0] != 5 || std::memcmp(p.data() + 1, "vorbis", 6) != 0) return "";
    // 56 bits skip the packet type and the word vorbis, 7 bytes in all.
    Bits b{p, 56};
    const int count = static_cast<int>(b.get(8)) + 1;
    for (int i = 0; i < count && !b.over(); ++i) {
        if (b.get(24) != 0x564342) return "";
        const uint32_t dims = b.get(16), entries = b.get(24);
        const bool ordered = b.get(1) != 0;
        const bool sparse = !ordered && b.get(1) != 0;
        if (dims == 0 && entries != 0) return "";
        if (ordered) {
            uint32_t current = 0, length = b.get(5) + 1;
            while (current < entries) {
                // Entries come in runs of equal code length, each run's size written in just
                // enough bits for the entries left: with 5 left it takes ilog(5) = 3 bits.
                const uint32_t n = b.get(ilog(entries - current));
                if (length >= 32 || current + n > entries || b.over()) return "";
                current += n;
                ++length;
            }
        } else {
            for (uint32_t j = 0; j < entries && !b.over(); ++j)
                if (!sparse || b.get(1))
                    if (b.get(5) + 1 == 32) return "";
        }
        const uint32_t lookup = b.get(4);
        if (lookup > 2) return "";
        if (lookup == 0) continue;
        b.get(32);
        b.get(32);
        const int valueBits = static_cast<int>(b.get(4)) + 1;
        b.get(1);
        // Below 2^24 * 2^16, which 64 bits hold. Lookup type 2 stores one value for each entry and
        // dimension, type 1 only r.
        uint64_t values = static_cast<uint64_t>(entries) * dims;
        if (lookup == 1) {
            // The largest r with r^dims <= entries, and whether (r + 2)^dims still fits an int
            // (stb_vorbis's estimate of r may be one higher than the exact one).
            auto power = [&](uint64_t base) {
                // Stopping at 2^31 keeps v * base inside 64 bits, as base is at most 2^24 + 2.
                uint64_t v = 1;
                for (uint32_t k = 0; k < dims && v < (1ull << 31); ++k)
                    v *= base;
                return v;
            };
            uint64_t low = 0, high = entries; // power(low) <= entries < power(high + 1)
            while (low < high) {
                // Rounding up lets low move on: with low 3 and high 4, rounding down would try 3
                // for ever.
                const uint64_t mid = (low + high + 1) / 2;
                if (power(mid) <= entries)
                    low = mid;
                else
                    high = mid - 1;
            }
            const uint64_t r = low;
            // 81 entries in 4 dimensions give r = 3, and 5^4 = 625 passes. 1 entry in 20
            // dimensions gives r = 1, and 3^20 = 3486784401 is past 2^31, so the stream is
            // refused.
            if (power(r + 2) >= (1ull << 31))
                return "a codebook has too many dimensions for its entries (damaged?)";
            values = r;
        }
        // Skips the values unread. For an absurd amount the cap still carries at past the packet's
        // end, so over() ends the loop.
        b.at += static_cast<size_t>(std::min<uint64_t>(values * valueBits, p.size() * 8ull));
    }
    return "";
}

std::string vorbisError(int code) {
    switch (code) {
    case VORBIS_feature_not_supported:
        return "a feature it does not support";
    case VORBIS_too_many_channels:
        return "too many channels";
    case VORBIS_unexpected_eof:
        return "its packets end early";
    case VORBIS_invalid_setup:
        return "a malformed setup header";
    case VORBIS_invalid_stream:
        return "a malformed stream";
    case VORBIS_invalid_first_page:
        return "a malformed first page";
    case VORBIS_bad_packet_type:
        return "a header of the wrong kind";
    default:
        return "error " + std::to_string(code);
    }
}

} // namespace

std::string checkOggPages(const uint8_t* data, size_t size) {
    // pos never passes size, so size - pos is a true count of what is left; each length is tested
    // against it before the bytes are read.
    size_t pos = 0;
    uint32_t serial = 0, expected = 0;
    for (int page = 0;; ++page) {
        const std::string which = "page " + std::to_string(page);
        if (pos == size) return "it ends without its last page (cut short?)";
        if (size - pos < 27) return "it ends inside " + which + " (cut short?)";
        const uint8_t* h = data + pos;
        if (std::memcmp(h, "OggS", 4) != 0 || h[4] != 0)
            return which + " does not start as an Ogg page (damaged?)";
        const uint8_t flags = h[5];
        const size_t segments = h[26];
        if (size - pos - 27 < segments) return "it ends inside " + which + " (cut short?)";
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += h[27 + i];
        const size_t length = 27 + segments + body;
        if (size - pos < length) return "it ends inside " + which + " (cut short?)";
        const uint8_t zero[4] = {0, 0, 0, 0};
        // The checksum is defined with its own 4 bytes as zero, so zeros stand in for bytes 22 to
        // 25.
        uint32_t crc = oggCrc(h, 22);
        crc = oggCrc(zero, 4, crc);
        crc = oggCrc(h + 26, length - 26, crc);
        if (crc != le32(h + 22)) return which + " fails its checksum (damaged?)";
        if (page == 0) {
            if (!(flags & 0x02)) return "its first page does not begin a stream";
            serial = le32(h + 14);
        } else if (le32(h + 14) != serial) {
            return which + " belongs to another stream (one stream per clip)";
        }
        if (le32(h + 18) != expected) return which + " is out of sequence (a page is missing?)";
        ++expected;
        pos += length;
        // The only way to succeed: the page flagged as last must also end the data.
        if (flags & 0x04) {
            if (pos != size) return "bytes follow its last page";
            return "";
        }
    }
}

bool decodeOgg(const uint8_t* data, size_t size, Clip& out, std::string* error) {
    out = Clip();
    if (size > 0x7fffffff) return fail(error, "file too large");
    // The page check has to come first, because packet() follows the segment lengths without
    // testing them against size.
    std::string problem = checkOggPages(data, size);
    if (problem.empty()) problem = checkComments(packet(data, size, 1));
    if (problem.empty()) problem = checkCodebooks(packet(data, size, 2));
    if (!problem.empty()) return fail(error, problem);
    // stb_vorbis works in memory we hand it: it cannot leak on a stream it gives up on, and a
    // stream cannot make it take more than the arena's cap.
    std::vector<char> arena(256 * 1024);
    stb_vorbis* v = nullptr;
    int code = 0;
    for (;;) {
        // Each try starts afresh, since growing the arena may move it. It doubles from 256 KB to 8
        // MB, six sizes at most, and only a lack of memory earns another try. Once v is open the
        // arena must not be resized, as the decoder lives inside it.
        stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
        v = stb_vorbis_open_memory(data, static_cast<int>(size), &code, &alloc);
        if (v || code != VORBIS_outofmem || arena.size() >= (8u << 20)) break;
        arena.resize(arena.size() * 2);
    }
    if (!v)
        return fail(error, code == VORBIS_outofmem
                               ? "its decoder setup needs more than 8 MB"
                               : "stb_vorbis cannot decode it (" + vorbisError(code) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const int channels = info.channels;
    const int rate = static_cast<int>(info.sample_rate);
    const uint64_t total = lastGranule(data, size);
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
        stb_vorbis_close(v);
        return fail(error, "unsupported channel count or sample rate");
    }
    // At 44100 Hz this allows 26460000 frames. The length is tested before decoding, so it also
    // bounds the memory the samples take.
    if (total > static_cast<uint64_t>(rate) * 600) {
        stb_vorbis_close(v);
        return fail(error, "it says it runs for more than ten minutes");
    }
    // Frames come as floats and are turned into samples here, clamped, so a stream whose
    // values run wild gives loud noise rather than an overflow.
    std::vector<int16_t> samples;
    size_t frames = 0;
    for (;;) {
        float** pcm = nullptr;
        int got = 0;
        const int n = stb_vorbis_get_frame_float(v, &got, &pcm);
        if (n <= 0) break;
        samples.resize((frames + static_cast<size_t>(n)) * static_cast<size_t>(channels));
        int16_t* dst = samples.data() + frames * static_cast<size_t>(channels);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) {
                const float x = pcm[c][i];
                // NaN fails both comparisons and then x == x, so it becomes 0.
                const float y = x > 1.0f ? 1.0f : x < -1.0f ? -1.0f : x == x ? x : 0.0f;
                *dst++ = static_cast<int16_t>(std::lround(y * 32767.0f));
            }
        frames += static_cast<size_t>(n);
        if (frames > total + 4096) break; // more than the stream says it holds
    }
    stb_vorbis_close(v);
    // The last page says how many frames the stream holds; a packet that does not decode
    // ends the decode early.
    if (frames < total)
        return fail(error, "decodes to only " + std::to_string(frames) + " of its " +
                               std::to_string(total) + " frames (damaged?)");
    samples.resize(frames * static_cast<size_t>(channels));
    out.channels = channels;
    out.sampleRate = rate;
    out.samples = std::move(samples);
    return true;
}

bool oggSeconds(const uint8_t* data, size_t size, double& seconds, std::string* error) {
    seconds = 0;
    if (size > 0x7fffffff) return fail(error, "file too large");
    std::string problem = checkOggPages(data, size);
    if (problem.empty()) problem = checkComments(packet(data, size, 1));
    if (problem.empty()) problem = checkCodebooks(packet(data, size, 2));
    if (!problem.empty()) return fail(error, problem);
    // The identification header: "\x01vorbis", version, channels, sample rate.
    const std::vector<uint8_t> id = packet(data, size, 0);
    if (id.size() < 30 || id[0] != 1 || std::memcmp(id.data() + 1, "vorbis", 6) != 0)
        return fail(error, "stb_vorbis cannot decode it (a header of the wrong kind)");
    const int channels = id[11];
    const uint32_t rate = le32(id.data() + 12);
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
        return fail(error, "unsupported channel count or sample rate");
    const uint64_t total = lastGranule(data, size);
    if (total > static_cast<uint64_t>(rate) * 600)
        return fail(error, "it says it runs for more than ten minutes");
    // 441000 frames at 44100 Hz give 10 seconds; the rate was checked above, so it is not zero.
    seconds = static_cast<double>(total) / rate;
    return true;
}

namespace {
bool readClipFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return fail(error, "cannot open the file");
    const std::streamoff size = in.tellg();
    if (size < 0 || size > (32 << 20)) return fail(error, "the file is larger than 32 MB");
    in.seekg(0);
    bytes.resize(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return fail(error, "cannot read the file");
    if (bytes.empty()) return fail(error, "the file is empty");
    return true;
}
bool isOgg(const std::vector<uint8_t>& b) {
    return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0;
}
bool isWav(const std::vector<uint8_t>& b) {
    return b.size() >= 4 && std::memcmp(b.data(), "RIFF", 4) == 0;
}
} // namespace

bool loadClip(const std::string& path, Clip& out, std::string* error) {
    // Cleared first, and filled only when a decode succeeds, so a failure leaves an empty clip.
    out = Clip();
    std::vector<uint8_t> bytes;
    if (!readClipFile(path, bytes, error)) return false;
    if (isOgg(bytes)) return decodeOgg(bytes.data(), bytes.size(), out, error);
    if (isWav(bytes)) return decodeWav(bytes.data(), bytes.size(), out, error);
    return fail(error, "it is neither an Ogg Vorbis nor a WAV file");
}

bool clipSeconds(const std::string& path, double& seconds, std::string* error) {
    seconds = 0;
    std::vector<uint8_t> bytes;
    if (!readClipFile(path, bytes, error)) return false;
    if (isOgg(bytes)) return oggSeconds(bytes.data(), bytes.size(), seconds, error);
    Clip wav;
    if (isWav(bytes) && decodeWav(bytes.data(), bytes.size(), wav, error)) {
        seconds = wav.seconds();
        return true;
    }
    // decodeWav() has already set the reason for a WAV, so only an unknown format gets one here.
    return isWav(bytes) ? false : fail(error, "it is neither an Ogg Vorbis nor a WAV file");
}

} // namespace engine::audio
