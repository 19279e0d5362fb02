// Weak references that know when their target is gone.
//
// Every object and component owns a slot in one process-wide table; a slot carries a
// generation that changes when its owner is destroyed. A Ref<T> keeps (slot, generation)
// and so tests false once its target is gone, whatever scene or engine owned it.
// Dereferencing an absent Ref raises a content error, never undefined behaviour: the line
// names the reflected field that holds the Ref ("shampo is not set or is gone (ShampoDrag on
// Bottle)"), so game code can use its references as the algorithm does, unguarded.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/content_error.h"

namespace engine {

struct Handle {
    uint32_t index = 0; // 0 is never a live slot
    uint32_t generation = 0;
    constexpr bool operator==(const Handle&) const = default;
};

class Trackable;

namespace handles {
Handle acquire(Trackable* owner);
void release(Handle h);

namespace detail {
struct Slot {
    Trackable* owner = nullptr;
    uint32_t generation = 1;
};
// The table itself (main thread only). Constant-initialised, so it exists before any
// static initialiser could make a handle.
inline std::vector<Slot> table;
} // namespace detail

// nullptr when the target is gone. Inline: every Ref read and every frame pass goes here.
inline Trackable* resolve(Handle h) {
    const auto& s = detail::table;
    if (h.index >= s.size()) return nullptr;
    const detail::Slot& slot = s[h.index];
    return slot.generation == h.generation ? slot.owner : nullptr;
}
} // namespace handles

// Base of everything a Ref can point at (objects and components).
class Trackable {
public:
    Trackable() : handle_(handles::acquire(this)) {}
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() { handles::release(handle_); }
    Handle handle() const { return handle_; }

private:
    Handle handle_;
};

// Raises the content error for a dead Ref at `ref`, naming the reflected field that holds it.
[[noreturn]] void absentReference(const void* ref, const char* typeName);

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? static_cast<const Trackable*>(target)->handle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        if (handle_.index == 0) return nullptr;
        return static_cast<T*>(handles::resolve(handle_));
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    T& deref() const {
        T* p = get();
        if (!p) absentReference(this, T::staticTypeName());
        return *p;
    }
    Handle handle() const { return handle_; }
    void reset() { handle_ = {}; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    Handle handle_;
};

} // namespace engine
