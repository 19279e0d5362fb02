#include "game/washing/wash_tool.h"

#include "engine/draw/sprite.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/sound/sound.h"
#include "game/shell/keys.h"
#include "game/washing/checked.h"
#include "game/washing/shell_calls.h"
#include "game/washing/target_counters.h"

namespace game {

using engine::GameObject;
using engine::tween::Ease;
using washing::need;
using washing::needOn;
using washing::step;

namespace {

int characterNumber(engine::Engine& e) { return e.prefs().getInt(keys::CharacterNumber); }

References& hub() {
    References* h = References::instance();
    if (!h) engine::contentError("no References in the scene");
    return *h;
}

} // namespace

// ---- the pointer -------------------------------------------------------------------------

void WashTool::onPointerDown(const engine::PointerEvent& e) {
    if (!acceptsPointer()) return;
    // A grab ends the bounce home (and a slide-in still running): the tool follows the finger
    // at once, and no completion check of an unfinished return can end the stage while held.
    engine::tween::kill(gameObject());
    offset = transform().position() - e.world;
    step(*this, "OnPointerDown",
         [&] { _oldSortingOrder = needOn<engine::Sprite>(gameObject(), "the tool").order; });
    if (steps().pressHidesHint)
        if (References* h = References::instance(); h && h->handIndicator)
            h->handIndicator->setActive(false);
    if (steps().pressPlaysSound)
        if (auto* source = gameObject().getComponent<engine::SoundSource>()) source->play();
}

void WashTool::onPointerDrag(const engine::PointerEvent& e) {
    if (!acceptsPointer()) return;
    if (auto* sprite = gameObject().getComponent<engine::Sprite>()) sprite->order = kHeldOrder;
    if (steps().turns) transform().setLocalEulerAngles({0, 0, 45});
    transform().setPosition(e.world + offset);
    if (steps().streamWhileDragged && gameObject().childCount() > 0)
        gameObject().child(0).setActive(true);
}

void WashTool::onPointerUp(const engine::PointerEvent&) {
    if (!acceptsPointer()) return;
    if (steps().streamWhileDragged) showStream(false);
    engine::input::input().setSystemPointerVisible(true);
    GameObject& tool = gameObject();
    returnTween_ = steps().returnChecksStage
                       ? engine::tween::moveXY(tool, kHome, kBounceSeconds)
                             .ease(Ease::OutBounce)
                             .onComplete("OnComplete")
                       : engine::tween::moveXY(tool, kHome, kBounceSeconds).ease(Ease::OutBounce);
    if (auto* sprite = tool.getComponent<engine::Sprite>()) sprite->order = _oldSortingOrder;
    if (steps().turns) transform().setLocalEulerAngles({0, 0, 0});
    if (steps().stopsSoundOnRelease)
        if (auto* source = tool.getComponent<engine::SoundSource>()) source->stop();
}

void WashTool::showStream(bool shown) {
    step(*this, "OnPointerUp", [&] {
        if (gameObject().childCount() == 0)
            engine::contentError("the tool has no first child (its water stream)");
        gameObject().child(0).setActive(shown);
    });
}

// ---- the stage ---------------------------------------------------------------------------

void WashTool::InitValue() {
    const washing::ToolSteps& s = steps();
    if (!s.stage) return;
    const int character = characterNumber(engine());
    neededCount = washing::neededContacts(*s.stage, character);
    // A list shorter than the count would leave the player stuck: count what is there.
    References* h = References::instance();
    if (h && s.counted)
        if (const ObjectList* list = h->listOf(character, *s.counted)) {
            const int usable = References::usableEntries(*list);
            if (usable < neededCount) {
                engine().reportContentError(
                    this, "InitValue",
                    References::listName(*s.counted, character) + " has " + std::to_string(usable) +
                        " usable entries (" + std::to_string(list->size()) + " in all) but the " +
                        washing::stageName(*s.stage) + " stage needs " +
                        std::to_string(neededCount) + ": it counts " + std::to_string(usable));
                neededCount = usable;
            }
        }
    step(*this, "InitValue", [&] { onStageStart(); });
    stageStarted_ = true;
    step(*this, "InitValue", [&] { hub().SetFillAmountAddAmount(neededCount); });
}

void WashTool::OnComplete() {
    // Only a started stage ends, and only once: a second return tween in flight finds it
    // ended already.
    if (!stageStarted_ || stageEnded_) return;
    const washing::ToolSteps& s = steps();
    const WashCounter* counter = s.counter ? s.counter() : nullptr;
    if (!counter) engine::contentError(std::string("no ") + s.counterName + " in the scene");
    if (counter->contacts() < neededCount) return;
    stageEnded_ = true;
    endStage();
}

void WashTool::leave() {
    needOn<engine::BoxCollider>(gameObject(), "the tool").setEnabled(false);
    engine::tween::moveXY(gameObject(), kAway, kBounceSeconds).ease(Ease::OutBounce);
}

void WashTool::handOver() { washing::slideIn(need(shampo, steps().nextField), steps().nextField); }

// Each step stands alone: a broken reference is logged and skips that step only.
void WashTool::endStage() {
    const washing::ToolSteps& s = steps();
    const int character = characterNumber(engine());
    const char* m = "OnComplete";

    // A missing next tool is one fault, however many steps would use it.
    const bool usesNext = s.handover == washing::Handover::SlideInNext || !s.startsNext.empty();
    const bool nextMissing = usesNext && !shampo;
    if (nextMissing)
        engine().reportContentError(this, m, std::string(s.nextField) + " is not set or is gone");

    step(*this, m, [&] { leave(); });
    if (!(nextMissing && s.handover == washing::Handover::SlideInNext))
        step(*this, m, [&] { handOver(); });

    if (washing::hasOwnTargets(character) && s.readies != washing::Readies::Nothing) {
        step(*this, m, [&] {
            References& h = hub();
            auto ready = [&](TargetList l) {
                h.shampoDropsEnableCol(*h.listOf(character, l), References::listName(l, character));
            };
            switch (s.readies) {
            case washing::Readies::ShampoDrops:
                ready(TargetList::ShampoDrops);
                break;
            case washing::Readies::shampoBubbles:
                ready(TargetList::shampoBubbles);
                break;
            case washing::Readies::waterDropsAndOilyLayer:
                ready(TargetList::waterDrops);
                break;
            case washing::Readies::HeadLice:
                h.startCoroutine(h.LicesPopUps(*h.listOf(character, TargetList::lices),
                                               References::listName(TargetList::lices, character)),
                                 "LicesPopUps");
                break;
            case washing::Readies::Nothing:
                break;
            }
        });
        if (s.readies == washing::Readies::waterDropsAndOilyLayer)
            step(*this, m, [&] {
                need(hub().targetsOf(character)->oilyLayer, "oilyLayer" + std::to_string(character))
                    .setActive(false);
            });
    }

    if (s.hidesBar)
        step(*this, m, [&] { need(hub().progressBar, "progressBar").setActive(false); });

    if (!nextMissing)
        for (const char* type : s.startsNext)
            step(*this, m, [&] {
                auto* next = dynamic_cast<WashTool*>(need(shampo, s.nextField).getComponent(type));
                if (next) next->InitValue();
            });

    if (s.hint) step(*this, m, [&] { hub().startCoroutine("EnableIndicator"); });
    step(*this, m, [&] { hub().PlayAppreciationSound(); });

    if (s.removesComponent) {
        engine::destroy(*this);
        if (s.disablesSound)
            if (auto* source = gameObject().getComponent<engine::SoundSource>())
                source->setEnabled(false);
    }

    switch (s.afterwards) {
    case washing::Afterwards::AdsCall:
        step(*this, m, [&] { hub().startCoroutine("AdsCall"); });
        break;
    case washing::Afterwards::Coins:
        step(*this, m, [&] { washing::updateCoins(10); });
        break;
    case washing::Afterwards::Nothing:
        break;
    }
}

SALON_REFLECT(WashTool, r) {
    r.field("screenPoint", &WashTool::screenPoint);
    r.field("offset", &WashTool::offset);
    r.field("_oldSortingOrder", &WashTool::_oldSortingOrder);
}

} // namespace game
