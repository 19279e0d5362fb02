// What the washing scene asks of the salon shell: the sound manager's effects, the coin
// bookkeeping and the tween helpers that slide tools in and pop boards up. They are reached
// by type name and method name, so this scene holds no copy of them.
#pragma once
#include <string>

#include "engine/core/engine.h"

namespace game::washing {

// SoundManager_Own.P_Complete: the progress bar's "complete" effect.
void playCompleteEffect();
// Economy.UpdateCoins with the amount.
void updateCoins(int coins);
// Enables the tween helper component (TweenMoveHelper, TweenScaleHelper) of the object, which
// plays its tween; `what` names the reference in the content error when it has none.
void enableHelper(engine::GameObject& object, const char* helperType, const std::string& what);
// The helper component of the object, or null.
engine::Component* helperOf(const engine::GameObject& object, const char* helperType);

} // namespace game::washing
