/*
 * Hands out slots of the process-wide table and takes them back, reusing the last released slot
 * first under a raised generation.
 */
#include "engine/core/handle.h"

#include <vector>

namespace engine {
namespace {
std::vector<uint32_t>& freeList() {
    static std::vector<uint32_t> f;
    return f;
}
} // namespace

namespace handles {
Handle acquire(Trackable* owner) {
    auto& s = detail::table;
    if (s.empty()) s.emplace_back(); // slot 0 is never used
    uint32_t index;
    if (!freeList().empty()) {
        index = freeList().back();
        freeList().pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.emplace_back();
    }
    s[index].owner = owner;
    return {index, s[index].generation};
}

void release(Handle h) {
    auto& s = detail::table;
    if (h.index == 0 || h.index >= s.size() || s[h.index].generation != h.generation) return;
    s[h.index].owner = nullptr;
    // Old handles to this slot stop matching here; without it they would resolve to the next owner
    // of the slot.
    ++s[h.index].generation;
    freeList().push_back(h.index);
}

} // namespace handles

} // namespace engine
