#include "game/studio/scessor.h"

#include "engine/tween/tween.h"
#include "game/studio/brush.h"
#include "game/studio/guides.h"
#include "game/studio/hair_styles.h"
#include "game/studio/studio_calls.h"

namespace game {

using engine::GameObject;
using studio::need;
using studio::step;

namespace {

Brush& brush() {
    Brush* b = Brush::instance();
    if (!b) engine::contentError("no Brush in the scene to show its guide");
    return *b;
}

} // namespace

void Scessor::onTriggerEnter(engine::Collider& other) {
    const char* m = "OnTriggerEnter";
    studio::PassedPoint passed;
    step(*this, m, [&] { passed = studio::passPoint(other); });
    if (!passed.guide) return;
    childNumber = passed.childNumber;
    if (!passed.finished) return;
    counter = kCut;
    if (passed.guide->name() != "LeftToRight") return;

    // The cut look and the first brush guide of the hairstyle.
    switch (studio::savedHairNumber()) {
    case 4:
        step(*this, m, [] {
            Hair4* hair = Hair4::instance();
            if (!hair) engine::contentError("no Hair4 on the shown hairstyle");
            hair->AfterScessor();
        });
        step(*this, m, [] { need(brush().Left, "the brush's Left").setActive(true); });
        break;
    case 3:
        step(*this, m, [] {
            Hair3* hair = Hair3::instance();
            if (!hair) engine::contentError("no Hair3 on the shown hairstyle");
            hair->AfterScessor();
        });
        step(*this, m, [] { need(brush().Circular, "the brush's Circular").setActive(true); });
        break;
    case 1:
        step(*this, m, [] { need(brush().Straight, "the brush's Straight").setActive(true); });
        break;
    default:
        return;
    }
    step(*this, m, [&] {
        auto* box = gameObject().getComponent<engine::BoxCollider>();
        if (!box) engine::contentError("the scissors have no BoxCollider");
        box->setEnabled(false);
    });
}

void Scessor::OnComplete() {
    if (!cut()) return;
    const char* m = "OnComplete";
    engine::tween::moveXY(gameObject(), {-5, -3}, 1).ease(engine::tween::Ease::OutBounce);
    step(*this, m, [&] { need(Hair1, "Hair1").sprite = afterCutting1; });
    step(*this, m, [&] { studio::enableMoveHelper(need(shampo, "shampo"), "shampo"); });
    step(*this, m, [] { studio::celebrate(); });
}

SALON_REFLECT(Scessor, r) {
    r.field("screenPoint", &Scessor::screenPoint);
    r.field("offset", &Scessor::offset);
    r.field("shampo", &Scessor::shampo);
    r.field("counter", &Scessor::counter);
    r.field("childNumber", &Scessor::childNumber);
    r.field("Hair1", &Scessor::Hair1);
    r.field("afterCutting1", &Scessor::afterCutting1);
    r.method("OnComplete", &Scessor::OnComplete);
}

} // namespace game
