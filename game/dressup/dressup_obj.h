// The dress-up scene's controller. For now it holds only the character flag that other
// scenes set: true makes the dress-up scene show its own character chosen by
// "CharacterNumber" instead of the one carried over from the styling studio.
#pragma once
#include "engine/core/engine.h"

namespace game {

class DressUpObj : public engine::Component {
    SALON_COMPONENT(DressUpObj)
public:
    static inline bool _enableCharacter = false;
    static bool enableCharacter() { return _enableCharacter; }
};

} // namespace game
