/*
 * Joins a fixed address, one of two paths and an encoded identifier into a link.
 */
#include "game/services/store_link.h"

namespace game {

std::string PercentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned matters: a negative char would index outside hex below.
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: '&' is 0x26 and becomes %26.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string StoreLink(StorePage page, const std::string& id) {
    const char* path = page == StorePage::AppDetails ? "/store/apps/details" : "/store/apps/dev";
    return std::string(kStoreAddress) + path + "?id=" + PercentEncode(id);
}

} // namespace game
