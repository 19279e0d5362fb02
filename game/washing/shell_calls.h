// What the washing scene asks of the salon shell: the sound manager's effect, the coin
// bookkeeping and the tween helpers that slide tools in and pop boards up. A scene without
// them is a content error naming what is missing.
#pragma once
#include <string>

#include "engine/core/engine.h"

namespace game::washing {

// SoundManager_Own.P_Complete: the progress bar's "complete" effect.
void playCompleteEffect();
// Economy.UpdateCoins with the amount.
void updateCoins(int coins);
// Enables the object's TweenMoveHelper, which slides it in; `what` names the reference.
void slideIn(engine::GameObject& object, const std::string& what);
// Enables the object's TweenScaleHelper, which pops it up (or squashes it).
void popUp(engine::GameObject& object, const std::string& what);

} // namespace game::washing
