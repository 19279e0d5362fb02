// Pictures from outside (downloads) and to outside (shared screenshots).
//
// acceptPicture looks at the bytes only: PNG or JPEG by their signature, within a byte limit
// and within a pixel limit read from the header, before anything is decoded. decodePicture
// accepts, then decodes to premultiplied RGBA (engine/assets/pictures.h takes that as is).
// encodePng writes top-down RGB or RGBA rows as PNG bytes. Any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct PictureLimits {
    size_t maxBytes = 2u << 20;
    int maxWidth = 2048, maxHeight = 2048;
};

struct PictureInfo {
    std::string format; // "PNG" or "JPEG" when accepted
    int width = 0, height = 0;
    std::string error; // empty when accepted
    bool ok() const { return error.empty(); }
};

PictureInfo acceptPicture(const uint8_t* data, size_t size, const PictureLimits& limits = {});

struct DecodedPicture {
    PictureInfo info;
    std::vector<uint8_t> rgba; // premultiplied, top row first
    bool ok() const { return info.ok(); }
};

DecodedPicture decodePicture(const uint8_t* data, size_t size, const PictureLimits& limits = {});

// PNG bytes of `channels` (3 or 4) per pixel rows; empty when the size is wrong.
std::vector<uint8_t> encodePng(const uint8_t* pixels, int width, int height, int channels);

} // namespace platform
