/*
 * Sets what happens when a tool's trigger area meets a tagged target. Each constructor builds one
 * chain per tag: chains with counts() add to progress.count and reach counted(), which moves the
 * hub's bar, while the others change only the picture, the collider or the sound. One target
 * serves tools in turn: the sponge shows a foam bubble and the shower hides it, the shower shows a
 * water drop and the towel hides it.
 */
#include "game/washing/target_counters.h"

#include "engine/draw/animation.h"
#include "engine/draw/sprite.h"
#include "engine/sound/sound.h"
#include "game/washing/checked.h"
#include "game/washing/references.h"

namespace game {

using engine::GameObject;
using washing::needOn;

// The step's size was set when the tool began its stage, so bar and count advance together. The
// hub must be registered before the first contact.
void WashCounter::counted(GameObject&) { References::Instance->UpdateFillBarValue(); }

// With restart the sound begins again at each contact; without it a sound still playing runs on,
// so quick contacts don't chop it up. An object without a source stays silent.
void WashCounter::playOwnSound(bool restart) {
    auto* source = gameObject().getComponent<engine::SoundSource>();
    if (!source) return;
    if (restart || !source->isPlaying()) source->play();
}

void WashCounter::playAnimation(GameObject& target) {
    needOn<engine::Animation>(target, "target").play();
}

ShampoBottle::ShampoBottle() { on("shampoDrop").counts().then(showPicture).then(playAnimation); }

Shampoo_Vorla::Shampoo_Vorla() {
    on("shampoDrop").counts().then(showPicture).then(playAnimation).then([this](GameObject&) {
        playOwnSound(true);
    });
}

sponge::sponge() {
    on("shampoDrop").then(hidePicture); // wiped away, no count
    on("ShampoBubble").counts().then(showPicture).then([this](GameObject&) { playOwnSound(true); });
    onLeave("ShampoBubble").then([this](GameObject&) {
        if (auto* source = gameObject().getComponent<engine::SoundSource>()) source->stop();
    });
}

shower::shower() {
    // The water lands on the hair; the towel counts the drop later.
    on("waterDrop").then(showPicture).then([](GameObject& drop) {
        // Switched off by hand because this chain has no counts(). The end of the shower's stage
        // makes the drops countable again for the towel.
        needOn<engine::CircleCollider>(drop, "target").setEnabled(false);
    });
    on("ShampoBubble").counts().then(hidePicture).then([this](GameObject&) {
        // The splash belongs to the first child, the water stream, not to the counter's own
        // object; without a child or a source the bubble still counts.
        if (gameObject().childCount() > 0)
            if (auto* stream = gameObject().child(0).getComponent<engine::SoundSource>())
                stream->play();
    });
    on("shampoDrop").then(hidePicture);
}

towel::towel() {
    on("waterDrop").counts().then(hidePicture).then([this](GameObject&) { playOwnSound(false); });
    on("shampoDrop").then(hidePicture).then([this](GameObject&) { playOwnSound(false); });
}

OilBottle::OilBottle() {
    on("Oil")
        .counts()
        .then(
            [](GameObject& spot) { needOn<engine::SpriteMask>(spot, "oil spot").setEnabled(true); })
        .then([this](GameObject&) { playOwnSound(true); });
}

// ---- reflection --------------------------------------------------------------------------

namespace {
template <class T> void reflectCount(engine::TypeBuilder<T>& r, const char* name) {
    r.template staticField("Instance", &T::Instance);
    r.template fieldAt<int>(name, [](T& c) -> int& { return c.progress.count; });
}
} // namespace

SALON_REFLECT_DERIVED(WashCounter, stations::TargetSet, r) {}
SALON_REFLECT_DERIVED(ShampoBottle, WashCounter, r) { reflectCount(r, "maskCounter"); }
SALON_REFLECT_DERIVED(Shampoo_Vorla, WashCounter, r) { reflectCount(r, "countMask"); }
SALON_REFLECT_DERIVED(sponge, WashCounter, r) { reflectCount(r, "maskCounter"); }
SALON_REFLECT_DERIVED(shower, WashCounter, r) { reflectCount(r, "maskCounter"); }
SALON_REFLECT_DERIVED(towel, WashCounter, r) { reflectCount(r, "maskCounter"); }
SALON_REFLECT_DERIVED(OilBottle, WashCounter, r) { reflectCount(r, "maskCounter"); }

} // namespace game
