/*
 * Applies the saved character number to a scene: children are switched and sprites tinted in
 * awake, while a cheer reads the number again whenever its voice is due. React and Celebrate share
 * one calm timer, so either can hold back the other, and both go through cheer, where each part is
 * optional and the voice runs as a coroutine.
 */
#include "game/shell/characters.h"

#include <algorithm>

#include "engine/tween/tween.h"
#include "game/shell/keys.h"

namespace game {

int shownCharacter(int fixed) {
    return fixed != 0 ? fixed : engine::prefs().getInt(keys::CharacterNumber);
}

// ---- ChosenCharacter -------------------------------------------------------------------

void ChosenCharacter::awake() {
    const int chosen = shownCharacter();
    auto number = [](const engine::GameObject& o) {
        int n = 0;
        return engine::tryParseInt(o.name(), n) ? n : -1;
    };
    const auto& kids = gameObject().children();
    // Checked before anything is switched; otherwise a number without a child would hide every
    // numbered one.
    if (std::none_of(kids.begin(), kids.end(), [&](const auto& c) { return number(*c) == chosen; }))
        return; // no such character here: the scene's own default stays
    for (const auto& child : kids)
        if (number(*child) >= 0) child->setActive(number(*child) == chosen);
}

SALON_REFLECT(ChosenCharacter, r) {
    r.order(-900); // before the starts that look for the shown character's parts
}

// ---- HairTint ----------------------------------------------------------------------------

void HairTint::awake() {
    const int n = shownCharacter();
    // Numbers count from 1 and entries from 0: with seven colours, 1 to 7 use entries 0 to 6, and
    // 0 or 8 changes nothing.
    if (n < 1 || n > static_cast<int>(colors.size())) return;
    for (auto& hair : hairs)
        if (hair) hair->color = colors[static_cast<size_t>(n - 1)];
}

SALON_REFLECT(HairTint, r) {
    r.field("hairs", &HairTint::hairs);
    r.field("colors", &HairTint::colors);
}

// ---- CharacterCheer ----------------------------------------------------------------------

void CharacterCheer::start() { source_ = gameObject().getComponent<engine::SoundSource>(); }

// An ignored call does not move lastAt_, so repeated calls cannot hold the cheer off for good.
// With calm at 0.8, calls at 1.0, 1.5 and 1.9 cheer at 1.0 and 1.9.
bool CharacterCheer::calmNow() {
    const double now = engine().time().time;
    if (now - lastAt_ < calm) return false;
    lastAt_ = now;
    ++reactions_;
    return true;
}

void CharacterCheer::cheer(const std::vector<engine::SoundAsset>& sounds,
                           const engine::Ref<engine::Particles>& burst) {
    if (body) {
        engine::GameObject& b = *body;
        // The target is the body's own position, so it lands where it took off.
        engine::tween::localJump(b, b.transform().localPosition(), hop, 1, 0.45f);
    }
    if (burst) burst->play();
    if (!sounds.empty() && source_) {
        const int pick = engine().random().range(0, static_cast<int>(sounds.size()));
        source_->playOneShot(sounds[static_cast<size_t>(pick)]);
    }
    if (!voices.empty() || !otherVoice.empty()) startCoroutine(Voice(), "Voice");
}

void CharacterCheer::React() {
    if (calmNow()) cheer(jingles, confetti);
}

void CharacterCheer::Celebrate() {
    if (calmNow()) cheer(cheers, bigConfetti ? bigConfetti : confetti);
}

engine::Task CharacterCheer::Voice() {
    co_await engine::wait(voiceDelay);
    // Read after the wait, so a character picked meanwhile is the one heard.
    const int n = shownCharacter(characterNumber);
    if (!source_) co_return;
    if (n >= 1 && n <= static_cast<int>(voices.size()))
        source_->playOneShot(voices[static_cast<size_t>(n - 1)]);
    else if (!otherVoice.empty())
        source_->playOneShot(otherVoice);
}

SALON_REFLECT(CharacterCheer, r) {
    r.field("body", &CharacterCheer::body);
    r.field("voices", &CharacterCheer::voices);
    r.field("otherVoice", &CharacterCheer::otherVoice);
    r.field("characterNumber", &CharacterCheer::characterNumber);
    r.field("jingles", &CharacterCheer::jingles);
    r.field("cheers", &CharacterCheer::cheers);
    r.field("confetti", &CharacterCheer::confetti);
    r.field("bigConfetti", &CharacterCheer::bigConfetti);
    r.field("hop", &CharacterCheer::hop);
    r.field("voiceDelay", &CharacterCheer::voiceDelay);
    r.field("calm", &CharacterCheer::calm);
    r.method("React", &CharacterCheer::React);
    r.method("Celebrate", &CharacterCheer::Celebrate);
    r.method("Voice", &CharacterCheer::Voice);
}

} // namespace game
