// Fuzz target: arbitrary bytes as an atlas page file, decoded as the renderer decodes one
// (libpng natively). The manifest's size is the header's own when it is small (a manifest
// that agrees) and 64x64 otherwise, so a header's size is tried both ways without the run
// allocating gigabytes. A decoded page must hold exactly its pixels; a refused one says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/render/png.h"

namespace fs = std::filesystem;
using engine::render::PixelFormat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path =
        (fs::temp_directory_path() / ("salon_fuzz_page_" + std::to_string(::getpid()) + ".png"))
            .string();
    if (size == 0) return 0;
    const uint8_t options = data[0];
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    int w = 64, h = 64;
    if (size >= 25) {
        const uint8_t* ihdr = data + 1 + 16;
        const uint32_t fw =
            uint32_t(ihdr[0]) << 24 | uint32_t(ihdr[1]) << 16 | ihdr[2] << 8 | ihdr[3];
        const uint32_t fh =
            uint32_t(ihdr[4]) << 24 | uint32_t(ihdr[5]) << 16 | ihdr[6] << 8 | ihdr[7];
        if (fw > 0 && fh > 0 && fw <= 512 && fh <= 512) w = int(fw), h = int(fh);
    }
    const PixelFormat format = options & 1 ? PixelFormat::Rgb565 : PixelFormat::Rgba8;
    auto page = engine::render::decodePage(path, format, options & 2, w, h);
    if (page.data) {
        if (page.width != w || page.height != h || !page.error.empty()) std::abort();
        volatile uint8_t sum = 0; // every byte of the page is there to read
        for (size_t i = 0; i < page.bytes(); ++i)
            sum = static_cast<uint8_t>(sum + page.data.get()[i]);
    } else if (page.error.empty() || page.error.find('\n') != std::string::npos) {
        std::abort();
    }
    return 0;
}
