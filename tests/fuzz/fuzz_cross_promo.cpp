// Fuzz target: the cross promotion's outside input. The first byte picks what the rest is:
// 'P' a downloaded picture (accepted, then decoded within small limits), anything else a
// descriptor (checked as downloaded, and logged as one line). An accepted descriptor must
// hold only what its checks promise; an accepted picture must fit its limits and decode to
// exactly its pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/services/cross_promo_descriptor.h"
#include "platform/http.h"
#include "platform/picture.h"

namespace {

void descriptor(const std::string& text) {
    const game::DescriptorLimits limits{64 * 1024, 32};
    std::string error, note;
    auto d = game::ParseDescriptor(text, "com.lumiroot.kids.hairsalon", limits, error, &note);
    if (!d) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    } else {
        if (!error.empty() || d->AppsCount != static_cast<int>(d->Items.size())) std::abort();
        if (d->AppsCount > limits.maxApps) std::abort();
        for (const game::AppItem& item : d->Items) {
            if (item.Id.empty() || item.Id.size() > 255) std::abort();
            if (item.Id == "com.lumiroot.kids.hairsalon") std::abort();
            if (!item.IconUrl.empty() && !platform::isWebAddress(item.IconUrl)) std::abort();
        }
    }
    const std::string line = game::OneLine(text, 4096);
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
}

void picture(const uint8_t* data, size_t size) {
    const platform::PictureLimits limits{64 * 1024, 256, 256};
    const platform::PictureInfo info = platform::acceptPicture(data, size, limits);
    const platform::DecodedPicture p = platform::decodePicture(data, size, limits);
    if (!info.ok() && p.ok()) std::abort(); // decoding never accepts more than the header
    if (p.ok()) {
        if (p.info.width <= 0 || p.info.width > 256 || p.info.height <= 0 || p.info.height > 256)
            std::abort();
        if (p.rgba.size() != static_cast<size_t>(p.info.width) * p.info.height * 4) std::abort();
        for (size_t i = 0; i < p.rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (p.rgba[i + c] > p.rgba[i + 3]) std::abort(); // premultiplied
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] == 'P')
        picture(data + 1, size - 1);
    else
        descriptor(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
}
