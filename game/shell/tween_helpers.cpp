#include "game/shell/tween_helpers.h"

#include "engine/tween/tween.h"

namespace game {

namespace tw = engine::tween;

// ---- shared ------------------------------------------------------------------------------

void TweenHelperBase::awake() {
    // Enumerations come from content by number; an unknown one falls back to the default.
    if (EaseType < 0 || EaseType > 32) {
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

tw::Args TweenHelperBase::timing() const {
    return {{"time", time}, {"easetype", EaseType}, {"delay", delay}, {"looptype", loopType}};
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
    if (!playOnce) PlayTween();
}

void TweenMoveHelper::update() {
    if (playTweenForOnce) playTweenForOnce = false;
}

void TweenMoveHelper::PlayTween() {
    tw::Args args = {{"x", EndPoint.x}, {"y", EndPoint.y}, {"islocal", islocal}};
    for (auto& a : timing())
        args.push_back(a);
    tw::request(gameObject(), fromForm() ? tw::Request::MoveFrom : tw::Request::MoveTo, args);
}

engine::Task TweenMoveHelper::PlayTweenForOnce() {
    // One move toward the end point, then one toward wherever the object is at that moment.
    const auto kind = fromForm() ? tw::Request::MoveFrom : tw::Request::MoveTo;
    tw::Args once = {{"x", EndPoint.x}, {"y", EndPoint.y},      {"islocal", islocal},
                     {"time", time},    {"easetype", EaseType}, {"delay", delay}};
    tw::request(gameObject(), kind, once);
    co_await engine::wait(time);
    const engine::Vec3 here = islocal ? transform().localPosition() : transform().position();
    tw::Args back = {{"x", here.x},  {"y", here.y},          {"islocal", islocal},
                     {"time", time}, {"easetype", EaseType}, {"delay", delay}};
    tw::request(gameObject(), kind, back);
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

void TweenScaleHelper::onDisable() { transform().setLocalScale({0, 0, 0}); }

void TweenScaleHelper::PlayTween() {
    tw::Args args = {{"x", EndPoint.x}, {"y", EndPoint.y}};
    for (auto& a : timing())
        args.push_back(a);
    tw::request(gameObject(), fromForm() ? tw::Request::ScaleFrom : tw::Request::ScaleTo, args);
}

SALON_REFLECT_DERIVED(TweenScaleHelper, TweenHelperBase, r) {
    r.field("EndPoint", &TweenScaleHelper::EndPoint);
    r.method("PlayTween", &TweenScaleHelper::PlayTween);
}

// ---- rotation ----------------------------------------------------------------------------

void TweenRotateHelper::start() { PlayTween(); }

void TweenRotateHelper::PlayTween() {
    tw::Args args = {{"x", EndingRotation.x}, {"y", EndingRotation.y}, {"z", EndingRotation.z}};
    for (auto& a : timing())
        args.push_back(a);
    tw::request(gameObject(), fromForm() ? tw::Request::RotateFrom : tw::Request::RotateTo, args);
}

SALON_REFLECT_DERIVED(TweenRotateHelper, TweenHelperBase, r) {
    r.field("EndingRotation", &TweenRotateHelper::EndingRotation);
    r.method("PlayTween", &TweenRotateHelper::PlayTween);
}

// ---- breathing button --------------------------------------------------------------------

void BtnAnim::start() { scalOrg = transform().localScale(); }

void BtnAnim::onEnable() {
    RandNum = engine().random().range(0, 2);
    Stop = true;
    startCoroutine(AnimStart(), "AnimStart");
}

void BtnAnim::onDisable() { Stop = false; }

engine::Task BtnAnim::AnimStart() {
    do {
        const engine::Vec3 s = transform().localScale();
        const engine::Vec3 squeezed =
            RandNum == 0 ? engine::Vec3{s.x - 0.06f, s.y, 0} : engine::Vec3{s.x, s.y - 0.06f, 0};
        tw::scale(gameObject(), squeezed, 0.5f);
        co_await engine::wait(0.5f);
        tw::scale(gameObject(), scalOrg, 0.5f);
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
