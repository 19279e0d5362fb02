/*
 * Turns path text into segments and back: parse cuts at each "/" and gives every piece to
 * parseSegment, which splits off a trailing "[k]", and text writes one segment out again.
 */
#include "engine/core/path.h"

#include "engine/core/content_error.h"

namespace engine::path {

namespace {
// Appended piece by piece: GCC's -O3 sees a false overlap in a chain of string additions.
std::string fault(std::string_view segment, const char* what) {
    std::string s = "path segment \"";
    s.append(segment);
    s.append("\" ");
    s.append(what);
    return s;
}
} // namespace

bool parseSegment(std::string_view text, Segment& out, std::string* why) {
    out = {std::string(text), 0};
    // Without a closing "]" the whole text is the name with index 0; an empty piece, as in "A//B",
    // passes as an empty name.
    if (text.empty() || text.back() != ']') return true;
    const size_t open = text.rfind('[');
    if (open == std::string_view::npos) {
        if (why) *why = fault(text, "has a \"]\" without \"[\"");
        return false;
    }
    // For "Drops[2]", open is 5 and the size 8, so 8 - 5 - 2 = 1 character is taken: "2".
    const std::string index(text.substr(open + 1, text.size() - open - 2));
    if (!tryParseInt(index, out.index) || out.index < 0) {
        if (why) *why = fault(text, "has a bad index: use Name[k] with k a whole number from 0");
        return false;
    }
    out.name = std::string(text.substr(0, open));
    return true;
}

bool parse(std::string_view path, std::vector<Segment>& out, std::string* why) {
    out.clear();
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        Segment s;
        if (!parseSegment(path.substr(start, slash == std::string_view::npos
                                                 ? std::string_view::npos
                                                 : slash - start),
                          s, why))
            return false;
        // After a failure, out still holds the segments read before the bad one.
        out.push_back(std::move(s));
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::string text(const Segment& s, bool indexed) {
    return indexed ? s.name + "[" + std::to_string(s.index) + "]" : s.name;
}

} // namespace engine::path
