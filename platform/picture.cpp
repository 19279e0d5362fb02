#include "platform/picture.h"

#include <cstring>
#include <limits>

#include "platform/picture_decoder.h"

#define STBIW_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace platform {

namespace {
bool startsWith(const uint8_t* data, size_t size, const char* sig, size_t n) {
    return size >= n && std::memcmp(data, sig, n) == 0;
}

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The chunks of a PNG, walked before stb_image reads it: each lies inside the file, the
// header comes first and the end chunk closes it. stb_image copies an empty data chunk
// from a null buffer, so one is refused here.
std::string pngChunksProblem(const uint8_t* data, size_t size) {
    size_t pos = 8;
    bool first = true;
    while (size - pos >= 12) {
        const uint32_t length = be32(data + pos);
        const uint8_t* type = data + pos + 4;
        if (length > size - pos - 12) return "a chunk runs past the end (cut short?)";
        if (first && (std::memcmp(type, "IHDR", 4) != 0 || length != 13))
            return "no header chunk first";
        if (std::memcmp(type, "IDAT", 4) == 0 && length == 0) return "an empty IDAT chunk";
        if (std::memcmp(type, "IEND", 4) == 0) return "";
        first = false;
        pos += 12 + length;
    }
    return "it ends before its IEND chunk (cut short?)";
}

// The segments of a JPEG, walked before stb_image reads it: each lies inside the file, no
// Huffman table holds more than 256 codes or more codes than its lengths allow, every scan
// decodes with tables the file defined before it (stb_image reads past its tables for
// either), and the picture is baseline. Scans are skipped to the next marker.
std::string jpegSegmentsProblem(const uint8_t* data, size_t size) {
    bool defined[2][4] = {}; // [DC, AC][table id]
    size_t pos = 2;
    while (pos + 2 <= size) {
        // Bytes between segments are padding to stb_image, which scans on to a marker.
        if (data[pos] != 0xff || data[pos + 1] == 0xff) {
            ++pos;
            continue;
        }
        const uint8_t marker = data[pos + 1];
        if (marker == 0xd9) return ""; // end of image
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            pos += 2;
            continue;
        }
        if (size - pos < 4) break;
        const size_t length = static_cast<size_t>(data[pos + 2]) << 8 | data[pos + 3];
        if (length < 2 || length > size - pos - 2)
            return "a segment runs past the end (cut short?)";
        const uint8_t* seg = data + pos + 4;
        const size_t segLength = length - 2;
        if (marker == 0xc4) { // Huffman tables
            size_t at = 0;
            while (at < segLength) {
                if (segLength - at < 17) return "a Huffman table is cut short";
                const int kind = seg[at] >> 4, id = seg[at] & 15;
                if (kind > 1 || id > 3) return "a Huffman table of an unknown kind";
                size_t codes = 0;
                uint32_t room = 1; // canonical codes: each length has at most what is left
                for (size_t len = 1; len <= 16; ++len) {
                    room <<= 1;
                    if (seg[at + len] > room) return "a Huffman table with more codes than fit";
                    room -= seg[at + len];
                    codes += seg[at + len];
                }
                if (codes > 256) return "a Huffman table with more than 256 codes";
                if (codes > segLength - at - 17) return "a Huffman table is cut short";
                defined[kind][id] = true;
                at += 17 + codes;
            }
        } else if (marker == 0xc2) {
            // stb_image's progressive decoder shifts and indexes past its tables on hostile
            // scans in more ways than a walk of the segments can rule out (fuzz_cross_promo
            // found two): such pictures are not taken from the network.
            return "a progressive JPEG (only baseline JPEGs are read)";
        } else if (marker == 0xda) { // a scan: the tables its components use
            if (segLength < 1) return "a scan header is cut short";
            const size_t components = seg[0];
            if (segLength < 1 + 2 * components + 3) return "a scan header is cut short";
            for (size_t c = 0; c < components; ++c) {
                const uint8_t tables = seg[2 + 2 * c];
                // A sequential scan codes whole blocks whatever its spectral range says.
                if (!defined[0][(tables >> 4) & 3])
                    return "a scan uses a DC table the file does not define";
                if (!defined[1][tables & 3])
                    return "a scan uses an AC table the file does not define";
            }
        }
        pos += 2 + length;
        if (marker == 0xda) { // its coded data runs to the next marker
            while (pos + 1 < size && !(data[pos] == 0xff && data[pos + 1] != 0 &&
                                       !(data[pos + 1] >= 0xd0 && data[pos + 1] <= 0xd7)))
                ++pos;
        }
    }
    return "it ends before its end marker (cut short?)";
}
} // namespace

PictureInfo acceptPicture(const uint8_t* data, size_t size, const PictureLimits& limits) {
    PictureInfo info;
    if (size == 0 || !data) return info.error = "no bytes", info;
    if (size > limits.maxBytes)
        return info.error =
                   std::to_string(size) + " bytes, more than " + std::to_string(limits.maxBytes),
               info;
    if (startsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) {
        info.format = "PNG";
        if (const std::string why = pngChunksProblem(data, size); !why.empty())
            return info.error = "a PNG whose chunks do not read: " + why, info;
    } else if (startsWith(data, size, "\xff\xd8\xff", 3)) {
        info.format = "JPEG";
        if (const std::string why = jpegSegmentsProblem(data, size); !why.empty())
            return info.error = "a JPEG whose segments do not read: " + why, info;
    } else {
        return info.error = "neither PNG nor JPEG", info;
    }
    if (size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return info.error = "too many bytes", info;
    int w = 0, h = 0;
    if (!decoder::info(data, static_cast<int>(size), &w, &h))
        return info.error = "a " + info.format + " header that does not read", info;
    if (w <= 0 || h <= 0 || w > limits.maxWidth || h > limits.maxHeight)
        return info.error = std::to_string(w) + "x" + std::to_string(h) + " pixels, more than " +
                            std::to_string(limits.maxWidth) + "x" +
                            std::to_string(limits.maxHeight),
               info;
    info.width = w;
    info.height = h;
    return info;
}

DecodedPicture decodePicture(const uint8_t* data, size_t size, const PictureLimits& limits) {
    DecodedPicture d;
    d.info = acceptPicture(data, size, limits);
    if (!d.info.ok()) return d;
    int w = 0, h = 0;
    uint8_t* px = decoder::rgba(data, static_cast<int>(size), &w, &h);
    if (!px || w != d.info.width || h != d.info.height) {
        if (px) decoder::release(px);
        d.info.error = std::string("the ") + d.info.format + " does not decode (" +
                       (decoder::failure() ? decoder::failure() : "unknown") + ")";
        return d;
    }
    const size_t count = static_cast<size_t>(w) * h;
    d.rgba.assign(px, px + count * 4);
    decoder::release(px);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = &d.rgba[i * 4];
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
    }
    return d;
}

std::vector<uint8_t> encodePng(const uint8_t* pixels, int width, int height, int channels) {
    std::vector<uint8_t> out;
    if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return out;
    auto sink = [](void* context, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(context);
        auto* p = static_cast<const uint8_t*>(data);
        v->insert(v->end(), p, p + size);
    };
    if (!stbi_write_png_to_func(sink, &out, width, height, channels, pixels, width * channels))
        out.clear();
    return out;
}

} // namespace platform
