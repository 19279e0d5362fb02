// Voice prompts: a screen that needs an instruction says it (a short voice line) and shows it
// (a hand that taps or drags where the child should), so no screen needs reading.
//
// VoicePrompt sits on each such screen (prefab "shell_voice_prompt"): after `delay` seconds
// it speaks `clip` on its own sound source, unless the voice switch is off, and shows the
// hand moving from `from` to `to` (canvas units; the same point taps). The hand goes at the
// first touch; after `repeatAfter` seconds without one it speaks and shows again, at most
// `repeats` times. Each line spoken is a "voice" event with the clip and the screen.
//
// The voice switch is global and saved ("VoiceOn", on by default); VoiceSwitch is its menu
// button, beside the sound switch.
#pragma once
#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace game {

class VoicePrompt : public engine::Component {
    SALON_COMPONENT(VoicePrompt)
public:
    engine::SoundAsset clip;
    engine::Ref<engine::UiRect> Hand; // may be absent: voice only
    engine::Vec2 from{0, 0}, to{0, 0};
    float delay = 0.8f;
    float repeatAfter = 12;
    int repeats = 1;
    int spoken = 0; // lines said on this screen

    static bool voiceOn(engine::Engine& engine);
    static void setVoiceOn(engine::Engine& engine, bool on);

    void start() override;
    engine::Task Prompt();

private:
    void speak();
    void showHand(bool on);
    engine::tween::Tween handTween_;
};

class VoiceSwitch : public engine::Component {
    SALON_COMPONENT(VoiceSwitch)
public:
    engine::Ref<engine::Image> Icon; // unset: this object's Image
    engine::SpriteAsset On, Off;

    void start() override; // shows the saved state
    void Toggle();

private:
    void show();
};

} // namespace game
