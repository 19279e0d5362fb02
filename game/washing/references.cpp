/*
 * Acts as the hub the washing tools share: it holds each character's targets, the progress bar,
 * the lice and the sounds. It publishes itself through `Instance` when enabled and readies
 * character 1's targets at start. For a stage's progress, SetFillAmountAddAmount must run first,
 * because it empties the bar and fixes the share that each UpdateFillBarValue call adds. The lice
 * sequences and the waits run as coroutines, so they go on after their callers return.
 */
#include "game/washing/references.h"

#include <charconv>

#include "engine/core/scenes.h"
#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "game/services/ads/ads_manager.h"
#include "game/shell/keys.h"
#include "game/shell/voice_prompt.h"
#include "game/stations/steps.h"
#include "game/washing/checked.h"
#include "game/washing/shell_calls.h"
#include "platform/events.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using washing::entryName;
using washing::needOn;

namespace {

// Shortest text that reads back as the same float ("0.025", "0.033333335").
std::string floatText(float v) {
    char buf[32];
    // to_chars writes no closing zero, so the text is built from the buffer's start and the
    // returned end.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

// Indexed by the value of TargetList, so the order must follow the enum. These words also begin
// the reflected field names; changing one would cut content off from its list.
const char* kListNames[] = {"OilMask", "ShampoDrops", "shampoBubbles", "waterDrops", "lices"};

// Returns a pointer to member, not a list, so one loop can reach the same list in any character's
// targets. The lookup, the start-up and the reflection all use it.
ObjectList CharacterTargets::*memberOf(TargetList which) {
    switch (which) {
    case TargetList::OilMask:
        return &CharacterTargets::OilMask;
    case TargetList::ShampoDrops:
        return &CharacterTargets::ShampoDrops;
    case TargetList::shampoBubbles:
        return &CharacterTargets::shampoBubbles;
    case TargetList::waterDrops:
        return &CharacterTargets::waterDrops;
    case TargetList::lices:
        break;
    }
    return &CharacterTargets::lices;
}

} // namespace

CharacterTargets* References::targetsOf(int characterNumber) {
    // Null for a number outside 1 to 7, which callers must test as listOf does. Character 3 gets
    // targets[2]. The pointer leads into this component, so it must not outlive it.
    if (!washing::hasOwnTargets(characterNumber)) return nullptr;
    return &targets[static_cast<size_t>(characterNumber - 1)];
}

ObjectList* References::listOf(int characterNumber, TargetList which) {
    CharacterTargets* t = targetsOf(characterNumber);
    return t ? &(t->*memberOf(which)) : nullptr;
}

std::string References::listName(TargetList which, int characterNumber) {
    // ShampoDrops and 3 give "ShampoDrops3". Logs and reflection share this text, so a logged name
    // can be found as a field. The number is not checked.
    return kListNames[static_cast<int>(which)] + std::to_string(characterNumber);
}

int References::usableEntries(const ObjectList& list) {
    int n = 0;
    // An unset or destroyed entry is left out, and so is an object without a CircleCollider.
    for (const auto& entry : list)
        if (entry && entry->getComponent<engine::CircleCollider>()) ++n;
    return n;
}

void References::onEnable() { Instance = this; }

void References::start() {
    // Replaces whatever the content put in the field, even with nothing when the object has no
    // SoundSource. Both sound methods play through it.
    myAudio = gameObject().getComponent<engine::SoundSource>();
    const int character = engine().prefs().getInt(keys::CharacterNumber);
    // Characters 8 and 9 have contact counts but no targets of their own, so they are reported
    // here too.
    if (!washing::hasOwnTargets(character)) {
        engine().reportContentError(this, "Start",
                                    "CharacterNumber " + std::to_string(character) +
                                        " is outside 1 to 7: no character's targets are used");
        return;
    }
    if (character == 1) prepareFirstCharacter();
}

// Character 1's targets are readied in code; the others start that way in the content.
void References::prepareFirstCharacter() {
    CharacterTargets& t = targets[0];
    // The guard sits inside the loop, so one bad spot is logged by its index and the rest are
    // still readied.
    for (size_t i = 0; i < t.OilMask.size(); ++i)
        engine().guarded(this, "Start", [&] {
            const std::string name = entryName("OilMask1", i);
            GameObject& spot = *t.OilMask[i];
            // The mask is looked up first: a spot without one raises here and its collider stays
            // as it was.
            needOn<engine::SpriteMask>(spot, name).setEnabled(false);
            needOn<engine::CircleCollider>(spot, name).setEnabled(true);
        });
    // The lice are not in this list because they are shown and hidden as whole objects, by
    // LicesPopUps and DisableLices.
    for (TargetList which :
         {TargetList::ShampoDrops, TargetList::shampoBubbles, TargetList::waterDrops}) {
        const ObjectList& list = t.*memberOf(which);
        for (size_t i = 0; i < list.size(); ++i)
            engine().guarded(this, "Start", [&] {
                const std::string name = entryName(listName(which, 1), i);
                GameObject& target = *list[i];
                needOn<engine::Sprite>(target, name).setEnabled(false);
                needOn<engine::CircleCollider>(target, name).setEnabled(true);
            });
    }
}

// Each contact is worth an equal share of the bar: 40 contacts give 0.025. Zero or a negative
// number is reported and gives 1, so a single contact fills the bar and nothing is divided by
// zero.
void References::SetFillAmountAddAmount(int numberOfMasks) {
    float amount = 1;
    if (numberOfMasks > 0)
        amount = 1.0f / static_cast<float>(numberOfMasks);
    else
        engine().reportContentError(this, "SetFillAmountAddAmount",
                                    "a stage that needs " + std::to_string(numberOfMasks) +
                                        " contacts; the bar moves by 1 per contact");
    // Stored before the bar is touched, so the share is right even when a bar reference is
    // missing.
    _addAmountInFillBarAfterEachCollide = amount;
    // The bar is emptied before it is shown, so the previous stage's fill is not seen.
    stations::steps(*this, "SetFillAmountAddAmount",
                    {
                        [&] { fillBar->setFill(0); },
                        [&] { progressBar->setActive(true); },
                    });
    engine::log::info("Fill Bar Amount : " + floatText(amount));
}

void References::UpdateFillBarValue() {
    engine::Image& bar = *fillBar;
    bar.setFill(bar.fill() + _addAmountInFillBarAfterEachCollide);
    // The limit lies below 1 because a sum of rounded shares can end just short of it. With 40
    // contacts the 39th gives 0.975 and the 40th passes; with 90 the 89th already does, at about
    // 0.989.
    if (static_cast<double>(bar.fill()) >= 0.98) washing::playCompleteEffect();
}

void References::shampoDropsEnableCol(const ObjectList& drops, const std::string& listName) {
    for (size_t i = 0; i < drops.size(); ++i)
        engine().guarded(this, "shampoDropsEnableCol", [&] {
            needOn<engine::CircleCollider>(*drops[i], entryName(listName, i)).setEnabled(true);
        });
}

// List and name are taken by value because the coroutine runs on after the call; references to the
// caller's objects could be dead by the second pop-up.
engine::Task References::LicesPopUps(ObjectList Lices, std::string listName) {
    const int n = static_cast<int>(Lices.size());
    for (int k = 0; k < n; ++k) {
        // The index relies on the upper bound being excluded. Each draw is independent, so an
        // entry can come up more than once and then pops up again.
        const int r = engine().random().range(0, n);
        rand = r;
        engine().guarded(this, "LicesPopUps", [&] {
            // The list is this sequence's copy: name the entry as the hub's list.
            const std::string name = entryName(listName, static_cast<size_t>(r));
            GameObject* louse = Lices[static_cast<size_t>(r)].get();
            if (!louse) engine::contentError(name + " is not set or is gone");
            louse->setActive(true);
            washing::popUp(*louse, name);
        });
        // Outside the guard, so a bad entry still takes its 0.2 s and the rhythm holds: ten lice
        // take about 2 s.
        co_await engine::wait(0.2f);
    }
}

void References::LicesFunc(const ObjectList& Lices) {
    // Returns at once; the lice appear over the following frames.
    startCoroutine(LicesPopUps(Lices), "LicesPopUps");
}

void References::DisableLices(const ObjectList& Lices) {
    auto hide = [&](const Ref<GameObject>& louse) {
        // Guarded per louse, so one that is unset or gone does not leave the later ones showing.
        engine().guarded(this, "DisableLices", [&] { louse->setActive(false); });
    };
    for (const auto& louse : Lices)
        hide(louse);
    // Hides the other characters' lice as well, so no louse stays up whichever list was passed.
    // Comparing addresses avoids a second pass over the hub's own list; a copy would only be
    // hidden twice.
    for (const CharacterTargets& t : targets)
        if (&t.lices != &Lices)
            for (const auto& louse : t.lices)
                hide(louse);
}

void References::UpdateInsectKillerText(int killAmount) {
    // With `totalInsect` at 12 and 3 kills this reads "3 / 12". The total is not set here, so it
    // must be in place before the first call.
    insectAmountText->text = std::to_string(killAmount) + " / " + std::to_string(totalInsect);
}

engine::Task References::EnableIndicator() {
    co_await engine::wait(1);
    // Tested after the wait, since the indicator may be gone by then. An unset one is allowed and
    // logs nothing.
    if (handIndicator) handIndicator->setActive(true);
}

void References::PlayAppreciationSound() {
    // Checked before the draw, because an empty list has no valid index. The error goes to the
    // caller, as nothing here catches it.
    if (appreciation_sounds.empty()) engine::contentError("appreciation_sounds is empty");
    engine::SoundSource& audio = *myAudio;
    const int pick = engine().random().range(0, static_cast<int>(appreciation_sounds.size()));
    audio.clip = appreciation_sounds[static_cast<size_t>(pick)];
    audio.play();
    // Raised last, so listeners hear of it only once a clip has been chosen and started; a missing
    // source ends the method earlier.
    OnAppreciation.invoke();
}

void References::Play_V0() {
    // An instruction: silent with the voice prompts' switch off.
    if (!VoicePrompt::voiceOn(engine())) return;
    // Uses the same source as the appreciation sounds, so each of the two methods replaces the
    // other's clip.
    myAudio->clip = vo_killGerms;
    myAudio->play();
    // Reached only when the prompt was played; with the voice switched off no event is sent.
    platform::events::emit(
        "voice", {{"clip", vo_killGerms.name}, {"scene", engine().scenes().activeName()}});
}

void References::MainItemStatus(bool _status) {
    // Switches the colliders and not the objects, so the items stay visible while they cannot be
    // touched. An item with both kinds has only its box switched; one with neither is left alone.
    for (const auto& item : mainItems) {
        if (!item) continue;
        if (auto* box = item->getComponent<engine::BoxCollider>())
            box->setEnabled(_status);
        else if (auto* circle = item->getComponent<engine::CircleCollider>())
            circle->setEnabled(_status);
    }
}

// Shows the loading panel for 2 s ahead of the interstitial. The panel is hidden before the ad is
// requested, so it does not depend on how the request turns out.
engine::Task References::AdsCall() {
    engine().guarded(this, "AdsCall", [&] { AdLoading->setActive(true); });
    co_await engine::wait(2);
    stations::steps(*this, "AdsCall",
                    {
                        [&] { AdLoading->setActive(false); },
                        [&] { AdsManager::Required().ShowInterstitial({"Reference"}); },
                    });
}

SALON_REFLECT(References, r) {
    r.field("handIndicator", &References::handIndicator);
    // Gives content flat field names over the array of targets: "OilMask1" is targets[0].OilMask
    // and "lices7" is targets[6].lices. The seven characters have five lists each, plus an
    // oilyLayer.
    for (int c = 1; c <= washing::kCharacters; ++c) {
        const size_t i = static_cast<size_t>(c - 1);
        for (TargetList which :
             {TargetList::OilMask, TargetList::ShampoDrops, TargetList::shampoBubbles,
              TargetList::waterDrops, TargetList::lices}) {
            ObjectList CharacterTargets::*m = memberOf(which);
            // `i` and `m` are captured by value because the accessor is used after the loop's
            // variables are gone.
            r.fieldAt<ObjectList>(References::listName(which, c).c_str(),
                                  [i, m](References& h) -> ObjectList& { return h.targets[i].*m; });
        }
        r.fieldAt<Ref<GameObject>>(
            ("oilyLayer" + std::to_string(c)).c_str(),
            [i](References& h) -> Ref<GameObject>& { return h.targets[i].oilyLayer; });
    }
    r.field("progressBar", &References::progressBar);
    r.field("fillBar", &References::fillBar);
    r.field("insectCounter", &References::insectCounter);
    r.field("insectAmountText", &References::insectAmountText);
    r.field("mainItems", &References::mainItems);
    r.field("appreciation_sounds", &References::appreciation_sounds);
    r.field("vo_killGerms", &References::vo_killGerms);
    r.field("myAudio", &References::myAudio);
    r.staticField("Instance", &References::Instance);
    r.field("rand", &References::rand);
    r.field("_addAmountInFillBarAfterEachCollide",
            &References::_addAmountInFillBarAfterEachCollide);
    r.field("totalInsect", &References::totalInsect);
    r.field("AdLoading", &References::AdLoading);
    r.field("OnAppreciation", &References::OnAppreciation);

    r.method("SetFillAmountAddAmount", &References::SetFillAmountAddAmount);
    r.method("UpdateFillBarValue", &References::UpdateFillBarValue);
    r.method("UpdateInsectKillerText", &References::UpdateInsectKillerText);
    r.method("EnableIndicator", &References::EnableIndicator);
    r.method("PlayAppreciationSound", &References::PlayAppreciationSound);
    r.method("Play_V0", &References::Play_V0);
    r.method("MainItemStatus", &References::MainItemStatus);
    r.method("AdsCall", &References::AdsCall);
    // The hub starts before the tools, which call it from their own start.
    r.order(-50);
}

} // namespace game
