// Browser PNG: the pages the page fetched are decoded by the browser off the main thread
// (Module.pictures, app/web/page/page.js) and uploaded from there; any other page is decoded
// here by stb_image whole, then converted in place (RGB565 pages shrink into the front of the
// same buffer). stb_image_write writes screenshots.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/render/png.h"

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine::render {

PagePixels decodePage(const std::string& path, PixelFormat format, bool premultiplied, int width,
                      int height) {
    PagePixels out;
    out.format = format;
    int n = 0;
    if (width > 0 && height > 0) {
        int w = 0, h = 0;
        if (stbi_info(path.c_str(), &w, &h, &n) && (w != width || h != height)) {
            out.error = "cannot be decoded (its header says " + std::to_string(w) + "x" +
                        std::to_string(h) + ", the manifest " + std::to_string(width) + "x" +
                        std::to_string(height) + ")";
            return out;
        }
    }
    const int channels = format == PixelFormat::Rgba8 ? 4 : 3;
    stbi_uc* px = stbi_load(path.c_str(), &out.width, &out.height, &n, channels);
    if (!px) {
        out.error = std::string("cannot be decoded (") + stbi_failure_reason() + ")";
        return out;
    }
    const size_t count = static_cast<size_t>(out.width) * out.height;
    if (format == PixelFormat::Rgba8) {
        if (!premultiplied)
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < 3; ++c)
                    px[i * 4 + c] =
                        static_cast<stbi_uc>((px[i * 4 + c] * px[i * 4 + 3] + 127) / 255);
    } else {
        auto* dst = reinterpret_cast<uint16_t*>(px);
        for (size_t i = 0; i < count; ++i) {
            const stbi_uc* s = px + i * 3;
            const uint16_t v =
                static_cast<uint16_t>(((s[0] >> 3) << 11) | ((s[1] >> 2) << 5) | (s[2] >> 3));
            std::memcpy(dst + i, &v, 2); // i * 2 <= i * 3: never ahead of what is read
        }
    }
    out.data.reset(px); // stb_image allocates with malloc
    return out;
}

std::string streamPage(const std::string& path, PixelFormat format, bool premultiplied,
                       size_t bandBytes, const std::function<bool(int, int)>& begin,
                       const std::function<void(const PageBand&)>& band, int width, int height) {
    PagePixels whole = decodePage(path, format, premultiplied, width, height);
    if (!whole.data) return whole.error;
    if (!begin(whole.width, whole.height)) return "cannot be decoded (out of memory)";
    const size_t rowBytes = whole.bytes() / static_cast<size_t>(whole.height);
    const int rows = std::max(1, static_cast<int>(bandBytes / rowBytes));
    for (int y = 0; y < whole.height; y += rows)
        band({y, std::min(rows, whole.height - y), whole.data.get() + rowBytes * y});
    return "";
}

namespace {

// The page's decoded copy of a file into the bound texture: 1 when it held one at that size.
EM_JS(int, jsUploadDecoded, (const char* path, int rgb565, int width, int height), {
    var pictures = Module.pictures;
    return pictures ? pictures.upload(GLctx, UTF8ToString(path), !!rgb565, width, height) : 0;
});

EM_JS(void, jsDecodedReleased, (const char* path), {
    if (Module.pictures) Module.pictures.released(UTF8ToString(path));
});

} // namespace

void platformDecodedReleased(const std::string& path) { jsDecodedReleased(path.c_str()); }

bool uploadPlatformDecoded(const std::string& path, PixelFormat format, int width, int height) {
    return jsUploadDecoded(path.c_str(), format == PixelFormat::Rgb565, width, height) != 0;
}

std::future<PagePixels> decodePageAsync(std::function<PagePixels()> decode) {
    return std::async(std::launch::deferred, std::move(decode));
}

std::future<void> runOnDecodeWorker(std::function<void()> work) {
    return std::async(std::launch::deferred, std::move(work));
}

void startDecodeWorkers() {}

bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) return false;
    int size = 0;
    unsigned char* png = stbi_write_png_to_mem(rgba.data(), w * 4, w, h, 4, &size);
    if (!png) return false;
    // Every byte and the close are checked: a full store fails here, not silently.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(png, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
    if (f) ok = std::fclose(f) == 0 && ok;
    STBIW_FREE(png);
    return ok;
}

} // namespace engine::render
