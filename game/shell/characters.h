// The shown character's own look and life, shared by the scenes that show one: the character
// picked by the saved "CharacterNumber" among a scene's seven, the hairstyles of a back view
// in that character's hair colour, and a character's delight when a stage or a look is done.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/draw/particles.h"
#include "engine/draw/sprite.h"
#include "engine/sound/sound.h"

namespace game {

// The saved "CharacterNumber", or `fixed` when it is not 0.
int shownCharacter(int fixed = 0);

// Shows the child of its object whose name is the saved character number and hides the
// others, when the scene wakes (before any start, so what starts finds that character).
// Children not named by a decimal number are left as they are; without a child of that
// number (nothing picked yet) the scene's own default stays.
class ChosenCharacter : public engine::Component {
    SALON_COMPONENT(ChosenCharacter)
public:
    void awake() override;
};

// Colours the listed sprites with the shown character's hair colour when the scene wakes:
// hairstyle pictures drawn in light grey take any character's colour. A number outside the
// list leaves them as they are.
class HairTint : public engine::Component {
    SALON_COMPONENT(HairTint)
public:
    std::vector<engine::Ref<engine::Sprite>> hairs;
    std::vector<engine::Color> colors; // entry i: character i + 1
    void awake() override;
};

// A character's delight: React at a stage's end (a hop, the character's own voice, a burst
// of confetti and a jingle), Celebrate at a finished look (the same with a cheer). Calls
// within `calm` seconds of the last one are ignored, so a moment raised twice cheers once.
// The voice waits `voiceDelay` so it follows a praise said at the same moment.
class CharacterCheer : public engine::Component {
    SALON_COMPONENT(CharacterCheer)
public:
    engine::Ref<engine::GameObject> body;   // what hops; unset: nothing hops
    std::vector<engine::SoundAsset> voices; // entry i: character i + 1's giggle
    engine::SoundAsset otherVoice;          // when the shown one has none (none chosen yet)
    int characterNumber = 0;                // 0: the saved "CharacterNumber"
    std::vector<engine::SoundAsset> jingles, cheers;
    engine::Ref<engine::Particles> confetti, bigConfetti;
    float hop = 0.22f, voiceDelay = 0.45f, calm = 0.8f;

    void start() override;
    void React();
    void Celebrate();
    engine::Task Voice();

    int reactions() const { return reactions_; } // for tests: moments cheered so far

private:
    bool calmNow();
    void cheer(const std::vector<engine::SoundAsset>& sounds,
               const engine::Ref<engine::Particles>& burst);
    engine::Ref<engine::SoundSource> source_;
    double lastAt_ = -1e9;
    int reactions_ = 0;
};

} // namespace game
