// Object paths as the engine writes them: names joined by "/", each name followed by "[k]"
// when it picks the k-th (from 0) of the siblings that share it: "Canvas/Drops[2]/Drop".
// One reader for every place that takes a path (lookups, scene files, the driver).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine::path {

struct Segment {
    std::string name;
    int index = 0; // among the siblings of that name
};

// "Name" or "Name[k]" with k a whole number from 0. False for anything else, with the reason
// in `why` when given.
bool parseSegment(std::string_view text, Segment& out, std::string* why = nullptr);
// Every segment of a "/"-joined path; false at the first bad one.
bool parse(std::string_view path, std::vector<Segment>& out, std::string* why = nullptr);
// The text of a segment: the name, then "[k]" when `indexed`.
std::string text(const Segment& s, bool indexed);

} // namespace engine::path
