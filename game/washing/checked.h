// Small guards for designer references: a missing one is a content error that names the
// field, and a stage runs its steps one by one so that one broken reference skips only its
// own step.
#pragma once
#include <string>

#include "engine/core/engine.h"

namespace game::washing {

// The referenced object or component, or a content error naming the field.
template <class T> T& need(const engine::Ref<T>& ref, const std::string& field) {
    T* p = ref.get();
    if (!p) engine::contentError(field + " is not set or is gone");
    return *p;
}

// A component the object must carry, or a content error naming it and what it lacks.
template <class C> C& needOn(const engine::GameObject& object, const std::string& what) {
    C* c = object.getComponent<C>();
    if (!c) engine::contentError(what + " (" + object.path() + ") has no " + C::staticTypeName());
    return *c;
}

// Runs one step of a sequence; a content error in it is logged against the component and the
// member, and the sequence goes on with its next step.
template <class F> void step(engine::Component& self, const char* member, F&& fn) {
    self.engine().guarded(&self, member, std::forward<F>(fn));
}

// "ShampoDrops3[4]": how a list entry is named in logs.
inline std::string entryName(const std::string& list, size_t index) {
    return list + "[" + std::to_string(index) + "]";
}

} // namespace game::washing
