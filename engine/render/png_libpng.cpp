// Native PNG: libpng reads a page row by row into its final buffer, or band by band for a
// page streamed to GL, converting each row as it arrives (RGB565 pages through one row of
// scratch), so a decode holds the page once at most. Screenshots are written by hand: bands
// of rows deflated side by side with zlib.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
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

bool uploadPlatformDecoded(const std::string&, PixelFormat, int, int) { return false; }
void platformDecodedReleased(const std::string&) {}

namespace {

// A few threads made once: pages of a scene decode side by side, and nothing waits for a
// thread to be made while the GL driver loads.
class DecodeWorkers {
public:
    DecodeWorkers() {
        const unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] { run(); });
    }
    ~DecodeWorkers() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
            queue_.clear(); // their futures report a broken promise; nobody waits at exit
        }
        wake_.notify_all();
        for (auto& t : threads_)
            t.join();
    }
    void post(std::function<void()> work) {
        {
            std::lock_guard lock(m_);
            queue_.push_back(std::move(work));
        }
        wake_.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(m_);
                wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
        }
    }
    std::mutex m_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

DecodeWorkers& decodeWorkers() {
    static DecodeWorkers workers;
    return workers;
}

template <typename T> std::future<T> runOnWorker(std::function<T()> work) {
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
    std::future<T> result = task->get_future();
    decodeWorkers().post([task] { (*task)(); });
    return result;
}

} // namespace

std::future<PagePixels> decodePageAsync(std::function<PagePixels()> decode) {
    return runOnWorker(std::move(decode));
}

std::future<void> runOnDecodeWorker(std::function<void()> work) {
    return runOnWorker(std::move(work));
}

void startDecodeWorkers() { decodeWorkers(); }

namespace {

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// One band of rows, SUB-filtered row by row and deflated on its own: a raw deflate stream
// that ends on a byte boundary, or finishes the image when it is the last band. Only the
// compressed bytes are kept.
struct Band {
    std::vector<uint8_t> deflated;
    uLong adler = 1;
    size_t rawBytes = 0;
    bool ok = false;
};

void deflateBand(const uint8_t* rgba, int w, int y0, int y1, bool last, Band& band) {
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> filtered(row + 1);
    filtered[0] = 1; // SUB: each byte less the one a pixel to its left
    z_stream z{};
    // Level 1: screenshots are read back by tests and people, not shipped; speed over size.
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    constexpr size_t kGrow = 64 * 1024;
    size_t used = 0;
    int status = Z_OK;
    for (int y = y0; y < y1 && status == Z_OK; ++y) {
        const uint8_t* in = rgba + row * static_cast<size_t>(y);
        std::memcpy(&filtered[1], in, 4);
        for (size_t i = 4; i < row; ++i)
            filtered[1 + i] = static_cast<uint8_t>(in[i] - in[i - 4]);
        band.adler = adler32(band.adler, filtered.data(), static_cast<uInt>(filtered.size()));
        band.rawBytes += filtered.size();
        z.next_in = filtered.data();
        z.avail_in = static_cast<uInt>(filtered.size());
        const int flush = y + 1 < y1 ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        do {
            if (band.deflated.size() - used < kGrow / 2) band.deflated.resize(used + kGrow);
            z.next_out = band.deflated.data() + used;
            z.avail_out = static_cast<uInt>(band.deflated.size() - used);
            status = deflate(&z, flush);
            used = band.deflated.size() - z.avail_out;
        } while (status == Z_OK && (z.avail_in > 0 || (flush != Z_NO_FLUSH && z.avail_out == 0)));
    }
    band.ok = (last ? status == Z_STREAM_END : status == Z_OK) && z.avail_in == 0;
    band.deflated.resize(used);
    deflateEnd(&z);
}

} // namespace

bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || rgba.size() < static_cast<size_t>(w) * h * 4)
        return false;
    // Bands deflate side by side on the decode workers (this thread takes the last), each
    // from an empty window: a few hundred bytes more than one stream, a quarter of the time.
    const int bands = std::clamp(h / 64, 1, 4);
    std::vector<Band> parts(static_cast<size_t>(bands));
    std::vector<std::future<void>> running;
    auto rowOf = [&](int i) { return static_cast<int>(static_cast<long>(h) * i / bands); };
    for (int i = 0; i + 1 < bands; ++i)
        running.push_back(runOnDecodeWorker([&, i] {
            deflateBand(rgba.data(), w, rowOf(i), rowOf(i + 1), false,
                        parts[static_cast<size_t>(i)]);
        }));
    deflateBand(rgba.data(), w, rowOf(bands - 1), h, true, parts.back());
    for (auto& r : running)
        r.wait();

    // The zlib stream: header, the bands one after the other, the checksum of all rows.
    const uint8_t zlibHeader[2] = {0x78, 0x01}; // deflate, 32K window, fastest
    uLong adler = 1;
    for (const Band& b : parts) {
        if (!b.ok) return false;
        adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.rawBytes));
    }
    std::vector<uint8_t> trailer, header;
    putBigEndian(trailer, static_cast<uint32_t>(adler));
    putBigEndian(header, static_cast<uint32_t>(w));
    putBigEndian(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, adaptive, no interlace
    using Pieces = std::vector<std::pair<const uint8_t*, size_t>>;
    Pieces idat = {{zlibHeader, sizeof zlibHeader}};
    for (const Band& b : parts)
        idat.emplace_back(b.deflated.data(), b.deflated.size());
    idat.emplace_back(trailer.data(), trailer.size());

    File file(path, "wb");
    if (!file.f) return false;
    bool ok = true;
    auto put = [&](const uint8_t* data, size_t size) {
        ok = ok && std::fwrite(data, 1, size, file.f) == size;
    };
    // A chunk, its pieces written as they are: length, type and data under one CRC.
    auto chunk = [&](const char* type, const Pieces& pieces) {
        size_t size = 0;
        for (const auto& piece : pieces)
            size += piece.second;
        std::vector<uint8_t> head, tail;
        putBigEndian(head, static_cast<uint32_t>(size));
        head.insert(head.end(), type, type + 4);
        put(head.data(), head.size());
        uLong crc = crc32(0, head.data() + 4, 4);
        for (const auto& [data, n] : pieces) {
            put(data, n);
            crc = crc32(crc, data, static_cast<uInt>(n));
        }
        putBigEndian(tail, static_cast<uint32_t>(crc));
        put(tail.data(), tail.size());
    };
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    put(signature, sizeof signature);
    chunk("IHDR", {{header.data(), header.size()}});
    chunk("IDAT", idat);
    chunk("IEND", {});
    return ok && std::fflush(file.f) == 0 && !std::ferror(file.f);
}

} // namespace engine::render
