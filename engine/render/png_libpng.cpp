// Native PNG: libpng reads a page row by row into its final buffer, or band by band for a
// page streamed to GL, converting each row as it arrives (RGB565 pages through one row of
// scratch), so a decode holds the page once at most.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/png.h"

namespace engine::render {

namespace {

struct File {
    std::FILE* f;
    explicit File(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
    ~File() {
        if (f) std::fclose(f);
    }
};

void onError(png_structp png, png_const_charp message) {
    auto* why = static_cast<std::string*>(png_get_error_ptr(png));
    if (why) *why = message;
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// Where decoded rows go: a whole page's buffer, or one band at a time.
struct RowSink {
    virtual ~RowSink() = default;
    virtual bool begin(int width, int height) = 0; // false: out of memory
    virtual uint8_t* row(int y) = 0;               // where row y goes
    virtual void done(int y) = 0;                  // row y is in place
};

// Reads the rows once libpng is set up; false (with `why` set) when libpng gave up. Nothing
// here outlives a longjmp but what the caller owns.
bool readRows(png_structp png, png_infop info, PixelFormat format, bool premultiplied, int width,
              int height, RowSink& sink, std::vector<uint8_t>& scratch, std::string& why) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    if (width > 0 && height > 0) {
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        if (w != static_cast<png_uint_32>(width) || h != static_cast<png_uint_32>(height)) {
            why = "its header says " + std::to_string(w) + "x" + std::to_string(h) +
                  ", the manifest " + std::to_string(width) + "x" + std::to_string(height);
            return false;
        }
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (format == PixelFormat::Rgba8)
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    else
        png_set_strip_alpha(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const size_t channels = format == PixelFormat::Rgba8 ? 4 : 3;
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || rowBytes != w * channels ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        why = "an unsupported layout";
        return false;
    }
    if (!sink.begin(static_cast<int>(w), static_cast<int>(h))) {
        why = "out of memory";
        return false;
    }
    if (format == PixelFormat::Rgb565) scratch.resize(rowBytes);
    for (png_uint_32 y = 0; y < h; ++y) {
        uint8_t* row = sink.row(static_cast<int>(y));
        if (format == PixelFormat::Rgba8) {
            png_read_row(png, row, nullptr);
            if (!premultiplied)
                for (png_uint_32 x = 0; x < w; ++x) {
                    uint8_t* p = row + x * 4;
                    for (int c = 0; c < 3; ++c)
                        p[c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
                }
        } else {
            png_read_row(png, scratch.data(), nullptr);
            const uint8_t* p = scratch.data();
            for (png_uint_32 x = 0; x < w; ++x, p += 3) {
                const auto v =
                    static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
                std::memcpy(row + x * 2, &v, 2);
            }
        }
        sink.done(static_cast<int>(y));
    }
    png_read_end(png, nullptr);
    return true;
}

// Runs libpng over a file into a sink; the reason when it failed, else empty. With a size,
// a header that says another fails before the sink is asked for memory.
std::string decodeInto(const std::string& path, PixelFormat format, bool premultiplied,
                       RowSink& sink, int width = 0, int height = 0) {
    File file(path, "rb");
    if (!file.f) return "cannot be opened";
    std::string why;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> scratch;
    bool ok = png && info;
    if (ok) {
        png_init_io(png, file.f);
        ok = readRows(png, info, format, premultiplied, width, height, sink, scratch, why);
    } else {
        why = "out of memory";
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    return ok ? std::string() : "cannot be decoded (" + why + ")";
}

struct WholePage final : RowSink {
    PagePixels& out;
    explicit WholePage(PagePixels& o) : out(o) {}
    bool begin(int width, int height) override {
        out.width = width;
        out.height = height;
        out.data.reset(static_cast<uint8_t*>(std::malloc(out.bytes())));
        return out.data != nullptr;
    }
    uint8_t* row(int y) override {
        return out.data.get() + out.bytes() / static_cast<size_t>(out.height) * y;
    }
    void done(int) override {}
};

struct Bands final : RowSink {
    PixelFormat format;
    size_t bandBytes;
    const std::function<bool(int, int)>& onBegin;
    const std::function<void(const PageBand&)>& onBand;
    std::vector<uint8_t> band;
    size_t rowBytes = 0;
    int height = 0, bandRows = 1, first = 0;
    Bands(PixelFormat f, size_t bytes, const std::function<bool(int, int)>& b,
          const std::function<void(const PageBand&)>& d)
        : format(f), bandBytes(bytes), onBegin(b), onBand(d) {}
    bool begin(int width, int h) override {
        if (!onBegin(width, h)) return false;
        height = h;
        rowBytes = static_cast<size_t>(width) * (format == PixelFormat::Rgb565 ? 2 : 4);
        bandRows = std::max(1, static_cast<int>(bandBytes / rowBytes));
        band.resize(rowBytes * static_cast<size_t>(std::min(bandRows, h)));
        return true;
    }
    uint8_t* row(int y) override { return band.data() + rowBytes * static_cast<size_t>(y - first); }
    void done(int y) override {
        if (y + 1 - first < bandRows && y + 1 < height) return;
        onBand({first, y + 1 - first, band.data()});
        first = y + 1;
    }
};

} // namespace

PagePixels decodePage(const std::string& path, PixelFormat format, bool premultiplied, int width,
                      int height) {
    PagePixels out;
    out.format = format;
    WholePage sink(out);
    out.error = decodeInto(path, format, premultiplied, sink, width, height);
    if (!out.error.empty()) {
        out.data.reset();
        out.width = out.height = 0;
    }
    return out;
}

std::string streamPage(const std::string& path, PixelFormat format, bool premultiplied,
                       size_t bandBytes, const std::function<bool(int, int)>& begin,
                       const std::function<void(const PageBand&)>& band, int width, int height) {
    Bands sink(format, bandBytes, begin, band);
    return decodeInto(path, format, premultiplied, sink, width, height);
}

std::future<PagePixels> decodePageAsync(std::function<PagePixels()> decode) {
    return std::async(std::launch::async, std::move(decode));
}

bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) return false;
    File file(path, "wb");
    if (!file.f) return false;
    std::string why;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(png ? &png : nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.f);
    // Screenshots are read back by tests and people, not shipped: speed over size.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, rgba.data() + static_cast<size_t>(y) * w * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file.f) == 0 && !std::ferror(file.f);
}

} // namespace engine::render
