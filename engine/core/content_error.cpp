/*
 * Raises content errors and parses whole integers, with parseInt() turning a false from
 * tryParseInt() into an exception.
 */
#include "engine/core/content_error.h"

#include <charconv>

namespace engine {

void contentError(const std::string& what) { throw ContentError(what); }

bool tryParseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    const char* b = text.data();
    const char* e = b + text.size();
    // std::from_chars accepts a minus sign but no plus, so a leading plus is skipped here.
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    // "12x" fails because p stops at the x.
    return ec == std::errc() && p == e && b != e;
}

int parseInt(const std::string& text, const char* what) {
    int v = 0;
    if (!tryParseInt(text, v))
        contentError(std::string(what) + " \"" + text + "\" is not a whole decimal number");
    return v;
}

} // namespace engine
