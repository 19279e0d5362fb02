/*
 * Runs small looping or one-shot movements on characters' faces. The blinkers are coroutines that
 * alternate two states with waits between them, with fixed times in Blinking and random ones in
 * the other two. WinkingOneEYE poses the face when enabled and has a delayed Reset undo the pose.
 * Eye works per frame instead, moving its lens from the pointer's position. Blinkers and wink
 * check their parts first and report a content error instead of starting.
 */
#include "game/shell/idle_animations.h"

#include "engine/draw/sprite.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace game {

namespace tw = engine::tween;

// ---- Blinking -----------------------------------------------------------------------------

void Blinking::start() {
    // The time scale belongs to the engine, not to this object, so starting a blinker sets the
    // speed for everything that uses it.
    engine().time().timeScale = 1;
    if (gameObject().childCount() < 2) {
        engine().reportContentError(this, "Start",
                                    "needs child 0 (open eyes) and child 1 (closed)");
        return;
    }
    startCoroutine("BlinkingEye");
}

engine::Task Blinking::BlinkingEye() {
    engine::GameObject& open = gameObject().child(0);
    engine::GameObject& closed = gameObject().child(1);
    co_await engine::wait(2);
    // One round takes 2.5 seconds: closed for 0.5, open for 2. The wait before the loop gives the
    // first blink the same lead.
    for (;;) {
        open.setActive(false);
        closed.setActive(true);
        co_await engine::wait(0.5f);
        closed.setActive(false);
        open.setActive(true);
        co_await engine::wait(2);
    }
}

SALON_REFLECT(Blinking, r) { r.method("BlinkingEye", &Blinking::BlinkingEye); }

// ---- Eyeblink -----------------------------------------------------------------------------

void Eyeblink::onEnable() {
    if (!gameObject().getComponent<engine::Image>()) {
        engine().reportContentError(this, "OnEnable", "no image to blink");
        return;
    }
    startCoroutine(Cycle(), "Cycle");
}

engine::Task Eyeblink::Cycle() {
    auto& rnd = engine().random();
    for (;;) {
        auto* image = gameObject().getComponent<engine::Image>();
        if (!image) co_return;
        // Only the image is switched off. The object stays active, so it can go on running this
        // cycle.
        image->setEnabled(false);
        co_await engine::wait(rnd.range(0.1f, 1.0f));
        image->setEnabled(true);
        co_await engine::wait(rnd.range(0.1f, 0.8f));
    }
}

SALON_REFLECT(Eyeblink, r) {}

// ---- EyeBlinksHAndler ---------------------------------------------------------------------

void EyeBlinksHAndler::onEnable() {
    if (!gameObject().getComponent<engine::Sprite>()) {
        engine().reportContentError(this, "OnEnable", "no sprite to blink");
        return;
    }
    startCoroutine(Cycle(), "Cycle");
}

engine::Task EyeBlinksHAndler::Cycle() {
    auto& rnd = engine().random();
    for (;;) {
        auto* sprite = gameObject().getComponent<engine::Sprite>();
        if (!sprite) co_return;
        // Visible for at most 0.3 seconds, then clear for at least 1. Each write sets the whole
        // colour, so a tint given to the sprite elsewhere is lost.
        sprite->color = {1, 1, 1, 1};
        co_await engine::wait(rnd.range(0.1f, 0.3f));
        sprite->color = {1, 1, 1, 0};
        co_await engine::wait(rnd.range(1.0f, 1.7f));
    }
}

SALON_REFLECT(EyeBlinksHAndler, r) {}

// ---- WinkingOneEYE ------------------------------------------------------------------------

bool WinkingOneEYE::complete() const { return NormalLips && ClosedEyes && R_EyeBrow; }

void WinkingOneEYE::start() {
    if (!complete() && !reported_) {
        reported_ = true;
        engine().reportContentError(this, "Start",
                                    "NormalLips, ClosedEyes and R_EyeBrow must be set");
    }
}

// Poses the wink for 0.8 seconds. The eyebrow moves from its rest height 2.29 to 2.21 and Reset
// takes it back.
void WinkingOneEYE::onEnable() {
    if (!complete()) return; // reported once at start
    gameObject().setActive(true);
    NormalLips->setActive(false);
    ClosedEyes->setActive(false);
    tw::localMoveY(*R_EyeBrow, 2.21f, 0.1f);
    invoke("Reset", 0.8f);
}

void WinkingOneEYE::Reset() {
    if (!complete()) return;
    tw::localMoveY(*R_EyeBrow, 2.29f, 0.1f);
    NormalLips->setActive(true);
    ClosedEyes->setActive(true);
    // Hiding itself comes last and arms the next wink: showing the object again runs onEnable.
    gameObject().setActive(false);
}

SALON_REFLECT(WinkingOneEYE, r) {
    r.field("NormalLips", &WinkingOneEYE::NormalLips);
    r.field("ClosedEyes", &WinkingOneEYE::ClosedEyes);
    r.field("R_EyeBrow", &WinkingOneEYE::R_EyeBrow);
    r.method("Reset", &WinkingOneEYE::Reset);
}

// ---- Eye ----------------------------------------------------------------------------------

void Eye::start() { lensOriginalPlace = transform().localPosition(); }

void Eye::update() {
    auto& input = engine::input::input();
    const bool held = input.pointerHeld();
    if (held) {
        engine::Vec3 p = input.pointerWorld();
        const engine::Vec3 l = transform().localPosition();
        // Half the way from the lens to the finger, cut to a length of 0.1. With the finger 2 to
        // the right at equal height and z 0, d is (1, 0, 0) and becomes (0.1, 0, 0).
        engine::Vec3 d{(p.x - l.x) * 0.5f, (p.y - l.y) * 0.5f, (0 - l.z) * 0.5f};
        const float len = d.length();
        if (len > 0.1f) d = d * (0.1f / len);
        // Added to the resting place, not to the current one, so the lean cannot build up over
        // frames.
        transform().setLocalPosition(lensOriginalPlace + d);
    } else if (wasHeld_) {
        // Runs only in the frame after the touch ends; otherwise an untouched lens is left where
        // it is.
        transform().setLocalPosition(lensOriginalPlace);
    }
    wasHeld_ = held;
}

SALON_REFLECT(Eye, r) { r.field("lensOriginalPlace", &Eye::lensOriginalPlace); }

} // namespace game
