#include "game/studio/guides.h"

#include "engine/draw/sprite.h"

namespace game::studio {

namespace {

engine::SpriteMask& maskOf(engine::GameObject& point) {
    auto* mask = point.getComponent<engine::SpriteMask>();
    if (!mask) engine::contentError("guide point " + point.path() + " has no SpriteMask");
    return *mask;
}

} // namespace

PassedPoint passPoint(engine::Collider& contact) {
    engine::GameObject& point = contact.gameObject();
    if (!point.compareTag(kPendingTag)) return {};
    engine::GameObject* guide = point.parent();
    if (!guide) engine::contentError("pending point " + point.path() + " is not under a guide");
    engine::SpriteMask& mask = maskOf(point);
    if (!mask.enabled()) return {}; // passed already: a repeated report counts nothing
    mask.setEnabled(false);
    PassedPoint passed{guide, point.siblingIndex() + 1, false};
    if (passed.childNumber != guide->childCount()) {
        guide->child(passed.childNumber).setTag(kPendingTag);
        return passed;
    }
    guide->setActive(false);
    passed.finished = true;
    return passed;
}

void rearm(engine::GameObject& guide) {
    for (int i = 1; i < guide.childCount(); ++i) {
        engine::GameObject& point = guide.child(i);
        maskOf(point).setEnabled(true);
        point.setTag(kWaitingTag);
    }
    if (guide.childCount() > 1) guide.child(1).setTag(kPendingTag);
}

bool isArmed(const engine::GameObject& guide) {
    if (guide.childCount() < 2) return false;
    for (int i = 1; i < guide.childCount(); ++i) {
        const engine::GameObject& point = guide.child(i);
        const auto* mask = point.getComponent<engine::SpriteMask>();
        if (!mask || !mask->enabled()) return false;
        if (!point.compareTag(i == 1 ? kPendingTag : kWaitingTag)) return false;
    }
    return true;
}

} // namespace game::studio
