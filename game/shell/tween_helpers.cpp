/*
 * Turns values set in content into tweens on the component's own object. TweenHelperBase first
 * corrects its numeric settings in awake, then its play() builds a tween from them, and the move,
 * scale and rotation helpers supply the property, end value and axes. They differ in when they
 * begin: move and rotation at start, scale at every enable. BtnAnim stands apart and runs its own
 * coroutine, which repeats while its flag is set.
 */
#include "game/shell/tween_helpers.h"

#include "engine/tween/tween.h"

namespace game {

namespace tw = engine::tween;

// ---- shared ------------------------------------------------------------------------------

void TweenHelperBase::awake() {
    // Enumerations come from content by number; an unknown one falls back to the default.
    if (EaseType < 0 || EaseType > 32) {
        // For example, 40 is reported and becomes 21. play() passes EaseType on unchecked, so a
        // derived helper that overrides awake must still call this one.
        engine().reportContentError(
            this, "EaseType", "ease " + std::to_string(EaseType) + " is not 0..32; linear used");
        EaseType = 21;
    }
    if (loopType < 0 || loopType > 2) {
        engine().reportContentError(
            this, "loopType", "loop mode " + std::to_string(loopType) + " is not 0..2; none used");
        loopType = 0;
    }
    if (toTransform < 0 || toTransform > 1) {
        engine().reportContentError(this, "toTransform",
                                    "direction " + std::to_string(toTransform) +
                                        " is not 0..1; to used");
        toTransform = 0;
    }
}

// Builds the tween in one place for the derived helpers. A caller passing false for loops gets a
// single pass whatever loopType says; with true, Loop restarts each pass and PingPong runs back
// and forth. The from form swaps the roles: the object begins at the end value and travels to
// where it was.
tw::Tween TweenHelperBase::play(tw::Property property, engine::Vec3 end, uint8_t axes,
                                bool loops) const {
    tw::Tween t = tw::to(gameObject(), property, end, axes, time).ease(EaseType).delay(delay);
    if (loops && loopType == static_cast<int>(HelperLoop::Loop)) t.loops(-1, tw::Loop::Restart);
    if (loops && loopType == static_cast<int>(HelperLoop::PingPong)) t.loops(-1, tw::Loop::Yoyo);
    if (fromForm()) t.from();
    return t;
}

SALON_REFLECT(TweenHelperBase, r) {
    r.field("EaseType", &TweenHelperBase::EaseType);
    r.field("loopType", &TweenHelperBase::loopType);
    r.field("toTransform", &TweenHelperBase::toTransform);
    r.field("time", &TweenHelperBase::time);
    r.field("delay", &TweenHelperBase::delay);
}

// ---- move --------------------------------------------------------------------------------

void TweenMoveHelper::start() {
    // With playOnce set, the object stays put until PlayTween or PlayTweenForOnce is called.
    if (!playOnce) PlayTween();
}

void TweenMoveHelper::update() {
    if (playTweenForOnce) playTweenForOnce = false;
}

// The end point's x and y; the object keeps its z.
tw::Property TweenMoveHelper::moved() const {
    return islocal ? tw::Property::LocalPosition : tw::Property::Position;
}

void TweenMoveHelper::PlayTween() { play(moved(), EndPoint, tw::XY, true); }

engine::Task TweenMoveHelper::PlayTweenForOnce() {
    // One move toward the end point, then one toward wherever the object is at that moment.
    play(moved(), EndPoint, tw::XY, false);
    co_await engine::wait(time);
    // The position is read in the same space that moved() selects. Mixing local and world values
    // would send the object elsewhere under a parent that is not at the origin.
    play(moved(), islocal ? transform().localPosition() : transform().position(), tw::XY, false);
}

SALON_REFLECT_DERIVED(TweenMoveHelper, TweenHelperBase, r) {
    r.field("EndPoint", &TweenMoveHelper::EndPoint);
    r.field("playOnce", &TweenMoveHelper::playOnce);
    r.field("islocal", &TweenMoveHelper::islocal);
    r.staticField("playTweenForOnce", &TweenMoveHelper::playTweenForOnce);
    r.method("PlayTween", &TweenMoveHelper::PlayTween);
    r.method("PlayTweenForOnce", &TweenMoveHelper::PlayTweenForOnce);
}

// ---- scale -------------------------------------------------------------------------------

void TweenScaleHelper::onEnable() { PlayTween(); }

// Collapses the object so that the next enable grows it from nothing to EndPoint in the to form.
// The first opening starts from the scale the object already has.
void TweenScaleHelper::onDisable() { transform().setLocalScale({0, 0, 0}); }

void TweenScaleHelper::PlayTween() { play(tw::Property::LocalScale, EndPoint, tw::XY, true); }

SALON_REFLECT_DERIVED(TweenScaleHelper, TweenHelperBase, r) {
    r.field("EndPoint", &TweenScaleHelper::EndPoint);
    r.method("PlayTween", &TweenScaleHelper::PlayTween);
}

// ---- rotation ----------------------------------------------------------------------------

void TweenRotateHelper::start() { PlayTween(); }

// Called from start, so disabling and enabling the object again does not request another tween.
void TweenRotateHelper::PlayTween() {
    play(tw::Property::LocalEuler, EndingRotation, tw::XYZ, true);
}

SALON_REFLECT_DERIVED(TweenRotateHelper, TweenHelperBase, r) {
    r.field("EndingRotation", &TweenRotateHelper::EndingRotation);
    r.method("PlayTween", &TweenRotateHelper::PlayTween);
}

// ---- breathing button --------------------------------------------------------------------

void BtnAnim::start() { scalOrg = transform().localScale(); }

// Picks the squeeze axis anew at each showing, 0 for x and 1 for y. Stop reads the opposite way to
// its name: true keeps the loop going, and onDisable sets it to false to end it.
void BtnAnim::onEnable() {
    RandNum = engine().random().range(0, 2);
    Stop = true;
    startCoroutine(AnimStart(), "AnimStart");
}

void BtnAnim::onDisable() { Stop = false; }

engine::Task BtnAnim::AnimStart() {
    do {
        const engine::Vec3 s = transform().localScale();
        // From a scale of (1, 1), RandNum 0 aims for (0.94, 1) and any other value for (1, 0.94).
        // The base is the current scale, read again on each pass, not scalOrg.
        const engine::Vec3 squeezed =
            RandNum == 0 ? engine::Vec3{s.x - 0.06f, s.y, 0} : engine::Vec3{s.x, s.y - 0.06f, 0};
        tw::scale(gameObject(), squeezed, 0.5f);
        co_await engine::wait(0.5f);
        tw::scale(gameObject(), scalOrg, 0.5f);
        // A pass takes 0.9 s in all. Stop is tested only after this wait, so a pass that has begun
        // is not cut short by the flag.
        co_await engine::wait(0.4f);
    } while (Stop);
}

SALON_REFLECT(BtnAnim, r) {
    r.field("scalOrg", &BtnAnim::scalOrg);
    r.field("RandNum", &BtnAnim::RandNum);
    r.field("Stop", &BtnAnim::Stop);
    r.method("AnimStart", &BtnAnim::AnimStart);
}

} // namespace game
