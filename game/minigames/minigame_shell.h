// What the two mini-games share: the level shell's sounds and coin bar, the portrait view,
// and the small steps of their clocks and endings. A missing sound manager or coin bar is a
// content error naming it (the caller logs it and goes on); an unset designer reference is
// reported once when the game wakes and its step is then skipped.
#pragma once
#include <initializer_list>

#include "engine/core/engine.h"
#include "engine/draw/animation.h"
#include "engine/ui/ui.h"

namespace game::minigames {

// The mini-games are laid out for a 9:16 portrait phone; other screens letterbox them.
inline constexpr float kPortraitAspect = 0.5625f;

void playClick();           // a random SoundManagerObj.Clicks
void playCompletion();      // a random SoundManagerObj.CompletionSound
void awardCoins(int coins); // CoinsHandlerObj.Coins_Add
void portraitView(engine::Component& self);

void showNumber(const engine::Ref<engine::Text>& clock, int value);
void stopNeedles(const engine::Ref<engine::Animation>& a, const engine::Ref<engine::Animation>& b);
// Grows the object to scale (1, 1) over `seconds` (the default ease) after `delay`.
void grow(const engine::Ref<engine::GameObject>& object, float seconds, float delay = 0);

struct DesignerField {
    const char* name;
    bool set;
    const char* without; // what the game does without it
};
// One line for each field that is not set.
void reportUnset(engine::Component& self, std::initializer_list<DesignerField> fields);

} // namespace game::minigames
