/*
 * Puts guides into their start state and moves a trace on from point to point. rearm sets a
 * guide's masks and tags, and isArmed checks for that same state without changing anything. When
 * the trigger area counts a pending point, pass makes the next one pending or, at the last one,
 * hides the guide and calls the tool beside it. The points' tags and masks carry the progress
 * between passes.
 */
#include "game/studio/guides.h"

#include "engine/draw/sprite.h"

namespace game {

namespace studio {

namespace {
engine::SpriteMask& maskOf(engine::GameObject& point) {
    auto* mask = point.getComponent<engine::SpriteMask>();
    if (!mask) engine::contentError("guide point " + point.path() + " has no SpriteMask");
    return *mask;
}
} // namespace

void rearm(engine::GameObject& guide) {
    for (int i = 1; i < guide.childCount(); ++i) {
        engine::GameObject& point = guide.child(i);
        maskOf(point).setEnabled(true);
        point.setTag(kWaitingTag);
    }
    if (guide.childCount() > 1) guide.child(1).setTag(kPendingTag);
}

bool isArmed(const engine::GameObject& guide) {
    // A guide holding only its picture has nothing to trace, so it is not armed.
    if (guide.childCount() < 2) return false;
    for (int i = 1; i < guide.childCount(); ++i) {
        const engine::GameObject& point = guide.child(i);
        const auto* mask = point.getComponent<engine::SpriteMask>();
        if (!mask || !mask->enabled()) return false;
        if (!point.compareTag(i == 1 ? kPendingTag : kWaitingTag)) return false;
    }
    return true;
}

} // namespace studio

GuidePoints::GuidePoints() {
    countsBy(engine::SpriteMask::staticType());
    on(studio::kPendingTag).counts().then([this](engine::GameObject& point) { pass(point); });
}

GuideTracer& GuidePoints::tracer() {
    for (auto& c : gameObject().components())
        if (auto* t = dynamic_cast<GuideTracer*>(c.get())) return *t;
    engine::contentError("no tool (Brush or Scessor) beside the guide points on " +
                         gameObject().path());
}

void GuidePoints::pass(engine::GameObject& point) {
    engine::GameObject* guide = point.parent();
    if (!guide) engine::contentError("pending point " + point.path() + " is not under a guide");
    GuideTracer& tool = tracer();
    // With 4 children, passing point 1 gives 2 and child 2 becomes pending; passing point 3 gives
    // 4, the child count, so the guide is finished.
    tool.childNumber = point.siblingIndex() + 1;
    if (tool.childNumber != guide->childCount()) {
        guide->child(tool.childNumber).setTag(studio::kPendingTag);
        return;
    }
    guide->setActive(false);
    tool.guideFinished(*guide);
}

SALON_REFLECT_DERIVED(GuidePoints, stations::TargetSet, r) {
    r.property<int>(
        "count", [](const GuidePoints* s) { return s->progress.count; },
        [](GuidePoints* s, int v) { s->progress.count = v; });
}

} // namespace game
