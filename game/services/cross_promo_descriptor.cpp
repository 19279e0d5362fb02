/*
 * Checks the text of a promotion descriptor and turns it into a struct, and separately makes text
 * fit for a single line. ParseDescriptor goes from the whole to the parts: size, syntax, top-level
 * type, version, then each kept entry. The first fault ends it with nullopt and a reason in error.
 * Those reasons begin with a colon, so they read on after a name put in front. OneLine stands
 * alone and uses utf8Length to tell whole characters from stray bytes.
 */
#include "game/services/cross_promo_descriptor.h"

#include <cstdint>
#include <limits>

#include "nlohmann/json.hpp"
#include "platform/http.h"

namespace game {

namespace {

using nlohmann::json;

// A string field of an entry: absent reads as empty; present and not a string rejects.
bool stringField(const json& entry, const char* key, std::string& out, std::string& error,
                 size_t index) {
    auto it = entry.find(key);
    if (it == entry.end()) return true;
    if (!it->is_string()) {
        error = ": app " + std::to_string(index) + ": \"" + key + "\" is not a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t utf8Length(const std::string& s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
    // A sequence cut off by the end of the string counts as invalid, which also keeps the reads
    // below inside s.
    if (n == 0 || i + n > s.size()) return 0;
    // Each following byte must have the bit form 10xxxxxx.
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    // The second byte is enough to decide these cases: ED A0 80 would be the surrogate U+D800, and
    // F4 90 80 80 would be U+110000.
    if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F) || (b == 0xF0 && b1 < 0x90) ||
        (b == 0xF4 && b1 > 0x8F))
        return 0; // overlong, surrogate or beyond U+10FFFF
    return n;
}

} // namespace

std::optional<CrossPromoDescriptor> ParseDescriptor(const std::string& text,
                                                    const std::string& ownId,
                                                    const DescriptorLimits& limits,
                                                    std::string& error, std::string* note) {
    // The size is tested first so that oversized text is never parsed.
    if (text.size() > limits.maxBytes) {
        error = ": " + std::to_string(text.size()) + " bytes, more than " +
                std::to_string(limits.maxBytes);
        return std::nullopt;
    }
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        error = std::string(": ") + e.what();
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = ": the descriptor is not a JSON object";
        return std::nullopt;
    }
    CrossPromoDescriptor d;
    auto version = j.find(KEY_VERSION);
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each
    // kind is compared in its own type. Otherwise 18446744073709551615 could convert to -1 and
    // pass. 3000000000 is refused as above the int range, and 1.0 because it is not an integer.
    if (version == j.end() || !version->is_number_integer() ||
        (version->is_number_unsigned() &&
         version->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) ||
        (!version->is_number_unsigned() &&
         (version->get<int64_t>() < std::numeric_limits<int>::min() ||
          version->get<int64_t>() > std::numeric_limits<int>::max()))) {
        error = ": \"Version\" is not a 32-bit integer";
        return std::nullopt;
    }
    d.Version = static_cast<int>(version->get<int64_t>());
    const std::string listKey = std::string(KEY_APPLIST) + KEY_ANDROID;
    auto list = j.find(listKey);
    // A descriptor without the list is valid and gives no items.
    if (list != j.end()) {
        if (!list->is_array()) {
            error = ": \"" + listKey + "\" is not an array";
            return std::nullopt;
        }
        // A negative maxApps becomes 0 before the cast; -1 would otherwise turn into a huge size_t
        // and lift the limit. Entries past keep are not checked, so a fault there rejects nothing.
        const size_t keep =
            std::min(list->size(), static_cast<size_t>(std::max(0, limits.maxApps)));
        // The note is written only when the list is cut, so the caller's string otherwise keeps
        // what it held.
        if (note && keep < list->size())
            *note = "only the first " + std::to_string(keep) + " of " +
                    std::to_string(list->size()) + " apps are kept";
        for (size_t i = 0; i < keep; ++i) {
            const json& entry = (*list)[i];
            if (!entry.is_object()) {
                error = ": app " + std::to_string(i) + " is not an object";
                return std::nullopt;
            }
            AppItem item;
            if (!stringField(entry, "AppTitle", item.AppTitle, error, i) ||
                !stringField(entry, "IconUrl", item.IconUrl, error, i) ||
                !stringField(entry, "Id", item.Id, error, i))
                return std::nullopt;
            // stringField accepts an absent field, so a missing "Id" arrives here as empty and is
            // refused. A missing title or icon address is allowed.
            if (item.Id.empty() || item.Id.size() > 255) {
                error = ": app " + std::to_string(i) + ": \"Id\" is not 1 to 255 bytes";
                return std::nullopt;
            }
            if (!item.IconUrl.empty() && !platform::isWebAddress(item.IconUrl)) {
                error = ": app " + std::to_string(i) + ": \"IconUrl\" is not an http(s) address";
                return std::nullopt;
            }
            // The app's own entry is dropped after the checks, so a fault in it still rejects the
            // descriptor. It also uses up a place: with maxApps 3 and this app among the first
            // three, two items remain and the fourth entry is not taken.
            if (item.Id == ownId) continue; // this app does not promote itself
            d.Items.push_back(std::move(item));
        }
    }
    d.AppsCount = static_cast<int>(d.Items.size());
    return d;
}

// The limit counts bytes read from the text, not bytes written, so escapes can make the result
// longer. With maxBytes 2, the letter a, a newline and the letter b become a, an escaped newline
// and three dots.
std::string OneLine(const std::string& text, size_t maxBytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 8);
    const size_t n = std::min(text.size(), maxBytes);
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\\') {
            // Doubling the backslash keeps a backslash followed by n in the text distinct from an
            // escaped newline.
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            // The two hex digits are the high and low half of the byte: 0x1F gives 1 and F.
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c >= 0x80) {
            const size_t len = utf8Length(text, i);
            // A character that crosses the limit is escaped as bytes, not copied in part. For C3
            // A9 with maxBytes 1, only C3 is written, as a hex escape, followed by the dots.
            if (len == 0 || i + len > n) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out.append(text, i, len);
                // The index has already moved past the whole character, so continue skips the
                // single step below.
                i += len;
                continue;
            }
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    if (text.size() > maxBytes) out += "...";
    return out;
}

} // namespace game
