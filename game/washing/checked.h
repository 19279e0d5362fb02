// A component a designer's object must carry: without it, a content error names the object
// and what it lacks. (A missing reference itself needs no guard: a dead Ref names its field.)
#pragma once
#include <string>

#include "engine/core/engine.h"

namespace game::washing {

// A component the object must carry, or a content error naming it and what it lacks.
template <class C> C& needOn(const engine::GameObject& object, const std::string& what) {
    C* c = object.getComponent<C>();
    if (!c) engine::contentError(what + " (" + object.path() + ") has no " + C::staticTypeName());
    return *c;
}

// "ShampoDrops3[4]": how a list entry is named in logs.
inline std::string entryName(const std::string& list, size_t index) {
    return list + "[" + std::to_string(index) + "]";
}

} // namespace game::washing
