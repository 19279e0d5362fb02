/*
 * Plays a screen's instruction as one coroutine that speaks, shows a looping hand and waits on the
 * pointer, and backs a menu button that flips the saved voice setting. The coroutine polls the
 * pointer state instead of receiving pointer events. The button and the prompt hold no reference
 * to one another: one writes the preference, the other reads it as a line is about to be spoken,
 * so a change takes effect from the next line on.
 */
#include "game/shell/voice_prompt.h"

#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "engine/tween/tween.h"
#include "game/shell/keys.h"
#include "platform/events.h"

namespace game {

bool VoicePrompt::voiceOn(engine::Engine& engine) {
    return engine.prefs().getInt(keys::VoiceOn, 1) != 0;
}

void VoicePrompt::setVoiceOn(engine::Engine& engine, bool on) {
    engine.prefs().setInt(keys::VoiceOn, on ? 1 : 0);
}

void VoicePrompt::start() {
    showHand(false);
    startCoroutine(Prompt(), "Prompt");
}

engine::Task VoicePrompt::Prompt() {
    auto& input = engine().system<engine::input::Input>();
    co_await engine::wait(delay);
    // Round 0 is the prompt itself, so repeats = 1 gives two prompts, 0 gives one and a negative
    // value gives none.
    for (int round = 0; round <= repeats; ++round) {
        speak();
        showHand(true);
        // The hand stays until the child touches the screen.
        co_await engine::waitUntil([&input] { return input.pointerHeld(); });
        showHand(false);
        if (round == repeats) break;
        // Then the prompt comes back only after a while with no touch at all.
        float idle = 0;
        // A held pointer puts idle back to 0, so the quiet must be unbroken: with repeatAfter at
        // 12, a touch after 11 s starts the 12 s again. Adding deltaTime is right only while this
        // predicate is evaluated once per frame.
        co_await engine::waitUntil([&, this] {
            idle = input.pointerHeld() ? 0 : idle + engine().time().deltaTime;
            return idle >= repeatAfter;
        });
    }
}

void VoicePrompt::speak() {
    // Checked before the source is looked up, so a muted or clipless prompt needs no SoundSource,
    // adds nothing to spoken and emits no event. Prompt() shows the hand all the same.
    if (!voiceOn(engine()) || clip.empty()) return;
    auto* source = gameObject().getComponent<engine::SoundSource>();
    if (!source) {
        engine().reportContentError(this, "clip", "no SoundSource on the prompt to speak with");
        return;
    }
    source->playOneShot(clip);
    ++spoken;
    platform::events::emit("voice",
                           {{"clip", clip.name}, {"scene", engine().scenes().activeName()}});
}

void VoicePrompt::showHand(bool on) {
    if (!Hand) return;
    // The loops below are endless; one left running would keep writing over the position and scale
    // set here, and would go on behind a hidden hand.
    handTween_.kill();
    engine::GameObject& hand = Hand->gameObject();
    hand.setActive(on);
    if (!on) return;
    Hand->setAnchoredPosition(from);
    // A tap loop killed halfway leaves the hand at some scale between 1 and 0.82, so the next
    // showing has to start from full size.
    hand.transform().setLocalScale({1, 1, 1});
    if (from == to) // a tap: the hand presses and lifts
        handTween_ = engine::tween::scale(hand, {0.82f, 0.82f, 1}, 0.45f)
                         .ease(engine::tween::Ease::InOutSine)
                         .loops(-1, engine::tween::Loop::Yoyo);
    else // a drag: along the way, then again from the start
        handTween_ = engine::tween::anchorPos(*Hand, to, 1.2f)
                         .ease(engine::tween::Ease::InOutSine)
                         .delay(0.2f)
                         .loops(-1, engine::tween::Loop::Restart);
}

SALON_REFLECT(VoicePrompt, r) {
    r.field("clip", &VoicePrompt::clip);
    r.field("Hand", &VoicePrompt::Hand);
    r.field("from", &VoicePrompt::from);
    r.field("to", &VoicePrompt::to);
    r.field("delay", &VoicePrompt::delay);
    r.field("repeatAfter", &VoicePrompt::repeatAfter);
    r.field("repeats", &VoicePrompt::repeats);
    r.field("spoken", &VoicePrompt::spoken);
}

// ---- the switch ---------------------------------------------------------------------------

void VoiceSwitch::start() { show(); }

void VoiceSwitch::Toggle() {
    VoicePrompt::setVoiceOn(engine(), !VoicePrompt::voiceOn(engine()));
    show();
}

void VoiceSwitch::show() {
    engine::Image* icon = Icon ? Icon.get() : gameObject().getComponent<engine::Image>();
    if (!icon) {
        engine().reportContentError(this, "Icon", "not set and no Image here");
        return;
    }
    icon->sprite = VoicePrompt::voiceOn(engine()) ? On : Off;
}

SALON_REFLECT(VoiceSwitch, r) {
    r.field("Icon", &VoiceSwitch::Icon);
    r.field("On", &VoiceSwitch::On);
    r.field("Off", &VoiceSwitch::Off);
    r.method("Toggle", &VoiceSwitch::Toggle);
}

} // namespace game
