// Content errors: faults caused by scene data (a missing reference, an index outside a
// list, text that is not a number, a scene not in the build). Engine code and game code
// raise them with contentError(); the engine catches them at the boundary of the component
// call that hit them, logs one line naming scene, object, component and member, and goes on.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void contentError(const std::string& what);

// Checked element access for content lists: an index outside the list is a content error.
template <class V> auto& item(V& list, long long index, const char* listName = "list") {
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        contentError(std::string("index ") + std::to_string(index) + " outside " + listName +
                     " of " + std::to_string(list.size()));
    return list[static_cast<size_t>(index)];
}

// Parses a whole decimal integer ("12", "-3"); anything else is a content error.
int parseInt(const std::string& text, const char* what = "value");
// Same, without raising: false when the text is not a whole decimal integer.
bool tryParseInt(const std::string& text, int& out);

} // namespace engine
