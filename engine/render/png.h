// PNG in and out for the renderer: atlas pages decoded straight into the pixels GL takes,
// and screenshots written fast. Natively libpng streams rows (no whole-image temporary);
// the browser build uses stb_image. Both are safe to call from worker threads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

enum class PixelFormat {
    Rgba8,  // premultiplied RGBA, 4 bytes a pixel
    Rgb565, // 16-bit RGB, 2 bytes a pixel (opaque pages)
};

struct FreePixels {
    void operator()(uint8_t* p) const { std::free(p); }
};

struct PagePixels {
    int width = 0, height = 0;
    PixelFormat format = PixelFormat::Rgba8;
    std::unique_ptr<uint8_t, FreePixels> data; // rows top-down, tightly packed; null on failure
    std::string error;                         // why there are no pixels
    size_t bytes() const {
        return static_cast<size_t>(width) * height * (format == PixelFormat::Rgb565 ? 2 : 4);
    }
};

// Decodes a page file into `format`. An RGBA page whose file is not premultiplied yet is
// premultiplied on the way (older manifests, hand-made pages). With a size (the manifest's),
// a file whose header says another is refused before any pixel memory is taken.
PagePixels decodePage(const std::string& path, PixelFormat format, bool premultiplied,
                      int width = 0, int height = 0);

// A run of decoded rows of a streamed page; its pixels are valid only during the call.
struct PageBand {
    int y = 0, rows = 0;
    const uint8_t* pixels = nullptr; // `rows` rows, tightly packed, converted as decodePage's
};

// Decodes a page file band by band, for a large page uploaded as it decodes: `begin` hears
// the size first (false stops, as out of memory), then `band` gets every run of rows of at
// most `bandBytes` in order. Natively no whole-page buffer exists at any time; the browser
// build decodes whole and hands out bands of that. The reason it failed, or empty. A size
// (the manifest's) refuses a file whose header says another, as decodePage does.
std::string streamPage(const std::string& path, PixelFormat format, bool premultiplied,
                       size_t bandBytes, const std::function<bool(int width, int height)>& begin,
                       const std::function<void(const PageBand&)>& band, int width = 0,
                       int height = 0);

// Where the platform has decoded a page file itself, off the game's thread (the browser does,
// with its own image decoder, for the pages the page fetched), uploads it as `format` into
// the texture bound to GL_TEXTURE_2D and returns true. False where it holds no decoded copy
// of that file at that size: the caller decodes the file. The platform's copy is gone after
// the call either way. Natively always false.
bool uploadPlatformDecoded(const std::string& path, PixelFormat format, int width, int height);
// The texture a platform-decoded page went into is gone (the platform decodes the file again
// when a scene about to show it asks). Natively nothing.
void platformDecodedReleased(const std::string& path);

// Runs a decode on one of a few decode workers where the build has threads; the browser
// build, which has none, decodes when the result is asked for. runOnDecodeWorker() does the
// same for other work the first picture needs (the font's bake).
std::future<PagePixels> decodePageAsync(std::function<PagePixels()> decode);
std::future<void> runOnDecodeWorker(std::function<void()> work);
// Makes the decode workers now (they are made on first use otherwise). No thread can start
// while the GL driver's libraries are being loaded (the dynamic loader holds its lock all
// along), so a host makes them before it starts loading the driver.
void startDecodeWorkers();

// Top-down RGBA rows as a PNG file, quickly (little compression). False when the file
// cannot be written.
bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);

} // namespace engine::render
