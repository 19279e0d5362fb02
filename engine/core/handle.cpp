#include "engine/core/handle.h"

#include <vector>

namespace engine {
namespace {
struct Slot {
    Trackable* owner = nullptr;
    uint32_t generation = 1;
};
// Main-thread only: objects and components are created and destroyed on the main thread.
std::vector<Slot>& slots() {
    static std::vector<Slot> s(1); // slot 0 is never used
    return s;
}
std::vector<uint32_t>& freeList() {
    static std::vector<uint32_t> f;
    return f;
}
} // namespace

namespace handles {
Handle acquire(Trackable* owner) {
    auto& s = slots();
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
    auto& s = slots();
    if (h.index == 0 || h.index >= s.size() || s[h.index].generation != h.generation) return;
    s[h.index].owner = nullptr;
    ++s[h.index].generation;
    freeList().push_back(h.index);
}

Trackable* resolve(Handle h) {
    auto& s = slots();
    if (h.index >= s.size()) return nullptr;
    const Slot& slot = s[h.index];
    return slot.generation == h.generation ? slot.owner : nullptr;
}
} // namespace handles

void absentReference(const char* typeName) {
    contentError(std::string("reference to ") + typeName + " is not set or its target is gone");
}

} // namespace engine
