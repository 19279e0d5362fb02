#include "game/washing/target_counters.h"

#include "engine/draw/animation.h"
#include "engine/draw/sprite.h"
#include "engine/sound/sound.h"
#include "game/washing/checked.h"
#include "game/washing/references.h"

namespace game {

using engine::CircleCollider;
using engine::GameObject;
using washing::needOn;
using washing::step;

namespace {

References& hub() {
    References* h = References::instance();
    if (!h) engine::contentError("no References in the scene");
    return *h;
}

const char* kOnEnter = "OnTriggerEnter";

} // namespace

CircleCollider* WashCounter::countable(GameObject& target) {
    auto* collider = target.getComponent<CircleCollider>();
    if (!collider) {
        engine().reportContentError(this, kOnEnter,
                                    "target " + target.path() + " has no CircleCollider");
        return nullptr;
    }
    // Two reports for one target in one frame count it once: the first switched it off.
    return collider->enabled() ? collider : nullptr;
}

void WashCounter::countTarget(CircleCollider& collider) {
    collider.setEnabled(false);
    step(*this, kOnEnter, [&] { hub().UpdateFillBarValue(); });
}

void WashCounter::showSprite(GameObject& target, bool shown) {
    step(*this, kOnEnter, [&] { needOn<engine::Sprite>(target, "target").setEnabled(shown); });
}

void WashCounter::playOwnSound(bool restart) {
    auto* source = gameObject().getComponent<engine::SoundSource>();
    if (!source) return;
    if (restart || !source->isPlaying()) source->play();
}

// ---- the shampoo bottles -----------------------------------------------------------------

// Both bottles: the drop shows and plays its one-shot animation.
bool WashCounter::countDrop(GameObject& target, int& counter) {
    if (!target.compareTag("shampoDrop")) return false;
    CircleCollider* collider = countable(target);
    if (!collider) return false;
    ++counter;
    showSprite(target, true);
    collider->setEnabled(false);
    step(*this, kOnEnter, [&] { needOn<engine::Animation>(target, "target").play(); });
    step(*this, kOnEnter, [&] { hub().UpdateFillBarValue(); });
    return true;
}

void ShampoBottle::start() {
    Instance = this;
    maskCounter = 0;
}

void ShampoBottle::onTriggerEnter(engine::Collider& other) {
    countDrop(other.gameObject(), maskCounter);
}

void Shampoo_Vorla::start() {
    Instance = this;
    countMask = 0;
}

void Shampoo_Vorla::onTriggerEnter(engine::Collider& other) {
    if (countDrop(other.gameObject(), countMask)) playOwnSound(true);
}

// ---- sponge, shower, towel ---------------------------------------------------------------

void sponge::start() {
    Instance = this;
    maskCounter = 0;
}

void sponge::onTriggerEnter(engine::Collider& other) {
    GameObject& target = other.gameObject();
    if (target.compareTag("shampoDrop")) showSprite(target, false); // wiped away, no count
    if (target.compareTag("ShampoBubble")) {
        CircleCollider* collider = countable(target);
        if (!collider) return;
        ++maskCounter;
        showSprite(target, true);
        countTarget(*collider);
        playOwnSound(true);
    }
}

void sponge::onTriggerExit(engine::Collider& other) {
    if (!other.gameObject().compareTag("ShampoBubble")) return;
    if (auto* source = gameObject().getComponent<engine::SoundSource>()) source->stop();
}

void shower::start() {
    Instance = this;
    maskCounter = 0;
}

void shower::onTriggerEnter(engine::Collider& other) {
    GameObject& target = other.gameObject();
    if (target.compareTag("waterDrop")) {
        // The water lands on the hair; the towel counts the drop later.
        showSprite(target, true);
        step(*this, kOnEnter, [&] { needOn<CircleCollider>(target, "target").setEnabled(false); });
    }
    if (target.compareTag("ShampoBubble")) {
        CircleCollider* collider = countable(target);
        if (collider) {
            ++maskCounter;
            showSprite(target, false);
            countTarget(*collider);
            if (gameObject().childCount() > 0)
                if (auto* stream = gameObject().child(0).getComponent<engine::SoundSource>())
                    stream->play();
        }
    }
    if (target.compareTag("shampoDrop")) showSprite(target, false);
}

void towel::start() {
    Instance = this;
    maskCounter = 0;
}

void towel::onTriggerEnter(engine::Collider& other) {
    GameObject& target = other.gameObject();
    if (target.compareTag("waterDrop")) {
        CircleCollider* collider = countable(target);
        if (collider) {
            ++maskCounter;
            showSprite(target, false);
            countTarget(*collider);
            playOwnSound(false);
        }
    }
    if (target.compareTag("shampoDrop")) {
        showSprite(target, false);
        playOwnSound(false);
    }
}

// ---- oil ---------------------------------------------------------------------------------

void OilBottle::start() {
    Instance = this;
    maskCounter = 0;
}

void OilBottle::onTriggerEnter(engine::Collider& other) {
    GameObject& target = other.gameObject();
    if (!target.compareTag("Oil")) return;
    CircleCollider* collider = countable(target);
    if (!collider) return;
    ++maskCounter;
    step(*this, kOnEnter, [&] { needOn<engine::SpriteMask>(target, "oil spot").setEnabled(true); });
    countTarget(*collider);
    playOwnSound(true);
}

// ---- reflection --------------------------------------------------------------------------

SALON_REFLECT(WashCounter, r) {}
SALON_REFLECT_DERIVED(ShampoBottle, WashCounter, r) {
    r.staticField("Instance", &ShampoBottle::Instance);
    r.field("maskCounter", &ShampoBottle::maskCounter);
}
SALON_REFLECT_DERIVED(Shampoo_Vorla, WashCounter, r) {
    r.staticField("Instance", &Shampoo_Vorla::Instance);
    r.field("countMask", &Shampoo_Vorla::countMask);
}
SALON_REFLECT_DERIVED(sponge, WashCounter, r) {
    r.staticField("Instance", &sponge::Instance);
    r.field("maskCounter", &sponge::maskCounter);
}
SALON_REFLECT_DERIVED(shower, WashCounter, r) {
    r.staticField("Instance", &shower::Instance);
    r.field("maskCounter", &shower::maskCounter);
}
SALON_REFLECT_DERIVED(towel, WashCounter, r) {
    r.staticField("Instance", &towel::Instance);
    r.field("maskCounter", &towel::maskCounter);
}
SALON_REFLECT_DERIVED(OilBottle, WashCounter, r) {
    r.staticField("Instance", &OilBottle::Instance);
    r.field("maskCounter", &OilBottle::maskCounter);
}

} // namespace game
