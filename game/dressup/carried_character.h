// The styled character the studio carries into "MakeUp&DressUp": the root it marks to
// survive the load. Null once she is destroyed or marked for it.
#pragma once
#include "engine/core/engine.h"

namespace game {

engine::GameObject* carriedCharacter();

// Until the studio publishes its handle, whoever carries a character names her here.
inline engine::Ref<engine::GameObject> carriedCharacterHandle;

} // namespace game
