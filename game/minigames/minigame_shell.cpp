/*
 * Small steps shared by the mini-games' clocks and endings. Sounds and coins go through the
 * scene's SoundManagerObj and CoinsHandlerObj and raise a content error when that object is
 * absent, so callers wrap them in guarded. The visual steps take references that may be null and
 * skip those.
 */
#include "game/minigames/minigame_shell.h"

#include "engine/draw/camera.h"
#include "engine/tween/tween.h"
#include "game/shell/coins.h"
#include "game/shell/sound_managers.h"

namespace game::minigames {

namespace {
SoundManagerObj& sounds() {
    SoundManagerObj* s = SoundManagerObj::instance.get();
    // Relies on contentError not returning, as s is dereferenced next.
    if (!s) engine::contentError("no SoundManagerObj in this scene");
    return *s;
}
} // namespace

void playClick() { sounds().Play_Effect(SoundManagerObj::pick(sounds().Clicks, "Clicks")); }

void playCompletion() {
    sounds().Play_Effect(SoundManagerObj::pick(sounds().CompletionSound, "CompletionSound"));
}

void awardCoins(int coins) {
    CoinsHandlerObj* bar = CoinsHandlerObj::instance.get();
    if (!bar) engine::contentError("no CoinsHandlerObj in this scene: no coins paid");
    bar->Coins_Add(coins);
}

void portraitView(engine::Component& self) {
    if (engine::Camera* camera = engine::Camera::main())
        camera->setAspect(kPortraitAspect);
    else
        self.engine().reportContentError(&self, "Start", "no main camera to letterbox");
}

void showNumber(const engine::Ref<engine::Text>& clock, int value) {
    if (clock) clock->text = std::to_string(value);
}

void stopNeedles(const engine::Ref<engine::Animation>& a, const engine::Ref<engine::Animation>& b) {
    if (a) a->stop();
    if (b) b->stop();
}

void grow(const engine::Ref<engine::GameObject>& object, float seconds, float delay) {
    // Changes the scale alone: an inactive object stays unseen, and one already at (1, 1) shows no
    // growth.
    if (object) engine::tween::scaleXY(*object, {1, 1}, seconds).delay(delay);
}

void reportUnset(engine::Component& self, std::initializer_list<DesignerField> fields) {
    for (const auto& f : fields)
        if (!f.set)
            self.engine().reportContentError(&self, f.name, std::string("not set: ") + f.without);
}

} // namespace game::minigames
