/*
 * Each call fetches its shell object afresh and goes no further than the content error if it is
 * absent, so the pointer used next is not null. The two helpers start a tween merely by enabling a
 * component the object already carries.
 */
#include "game/washing/shell_calls.h"

#include "game/shell/coins.h"
#include "game/shell/sound_managers.h"
#include "game/shell/tween_helpers.h"
#include "game/washing/checked.h"

namespace game::washing {

void playCompleteEffect() {
    SoundManager_Own* sound = SoundManager_Own::Instance.get();
    if (!sound) engine::contentError("no SoundManager_Own in the scene");
    sound->P_Complete();
}

void updateCoins(int coins) {
    Economy* economy = Economy::instance();
    if (!economy) engine::contentError("no Economy in the scene");
    economy->UpdateCoins(coins);
}

void slideIn(engine::GameObject& object, const std::string& what) {
    needOn<TweenMoveHelper>(object, what).setEnabled(true);
}

void popUp(engine::GameObject& object, const std::string& what) {
    needOn<TweenScaleHelper>(object, what).setEnabled(true);
}

} // namespace game::washing
