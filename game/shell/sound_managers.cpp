/*
 * Plays the game's clips and particle effects through two managers that keep themselves in static
 * references and work differently. SoundManager_Own sends its clips through one source on its own
 * object, setting the source's clip and starting it, and its effect methods start particle systems
 * set in content. SoundManagerObj plays effects as one-shots and loops as the source's main clip.
 * Both draw random clips through SoundManagerObj::pick. The free functions at the end let other
 * components request a random level sound, with errors reported under the caller's name.
 */
#include "game/shell/sound_managers.h"

#include "engine/draw/camera.h"
#include "engine/input/input.h"

namespace game {

using engine::contentError;

// ---- SoundManager_Own -----------------------------------------------------------------

void SoundManager_Own::awake() {
    // The first manager of a scene wins; one of an unloaded scene counts as absent.
    if (!Instance) Instance = this;
}

// Replaces whatever content put in Controller with the source found on this object. The play and
// stop methods depend on this having run, which is why the class registers an early order below.
void SoundManager_Own::start() { Controller = gameObject().getComponent<engine::SoundSource>(); }

// The shared path for single clips and random picks. The lines after the checks use the source
// unchecked, so they rely on contentError not returning. The field name is passed along so that
// the error tells which content entry is missing.
void SoundManager_Own::play(const engine::SoundAsset& clip, const char* field) {
    if (!Controller) contentError("no sound source on the manager (Controller)");
    if (clip.empty()) contentError(std::string(field) + " is not set");
    Controller->clip = clip;
    Controller->play();
}

// Draws one clip and hands it to play(). The reference points into the manager's own list, so the
// list must not change before play() has stored the clip on the source.
void SoundManager_Own::playRandom(const std::vector<engine::SoundAsset>& list, const char* field,
                                  bool logName) {
    const engine::SoundAsset& clip = SoundManagerObj::pick(list, field);
    // Logged before play() checks the source, so the chosen name appears even when playback then
    // fails.
    if (logName) engine::log::info(clip.name);
    play(clip, field);
}

void SoundManager_Own::Click_s() { playRandom(clickSound, "clickSound", true); }
void SoundManager_Own::Part_s() { playRandom(particleSounds, "particleSounds", false); }
// The sound comes first and the event second, so listeners hear of a celebration after its clip
// has started; an empty list or a missing source ends the method before the event.
void SoundManager_Own::Celebration_s() {
    playRandom(celebrationSounds, "celebrationSounds", false);
    OnCelebration.invoke();
}

// Clears the clip after stopping, so a later play() on the source cannot bring the old sound back
// without a new clip being set.
void SoundManager_Own::StopSound() {
    if (!Controller) contentError("no sound source on the manager (Controller)");
    Controller->stop();
    Controller->clip = {};
}

// An overload for particle effects, separate from the lifecycle start() without arguments. The
// one-line P_ methods in the header pass their effect and its field name here.
void SoundManager_Own::start(const engine::Ref<engine::Particles>& effect, const char* field) {
    if (!effect) contentError(std::string(field) + " is not set");
    effect->play();
}

// Shows the burst where the pointer is. The screen position is turned into world space and kept in
// pos, then P_Hit_Boom_S moves the effect there. The move must precede play(), and it also makes
// the null check that the play() call relies on.
void SoundManager_Own::P_Hit_Boom() {
    engine::Engine& e = engine();
    pos = engine::screenToWorld(e, engine::input::input().pointerScreen());
    P_Hit_Boom_S();
    hit_boom->play();
}

// Moves the effect to the last stored pos without starting it. Depth is forced to 0, so a pos of
// (2.5, -1, -10) places it at (2.5, -1, 0).
void SoundManager_Own::P_Hit_Boom_S() {
    if (!hit_boom) contentError("hit_boom is not set");
    hit_boom->transform().setPosition({pos.x, pos.y, 0});
}

SALON_REFLECT(SoundManager_Own, r) {
    r.staticField("Instance", &SoundManager_Own::Instance);
    r.field("clickSound", &SoundManager_Own::clickSound);
    r.field("particleSounds", &SoundManager_Own::particleSounds);
    r.field("celebrationSounds", &SoundManager_Own::celebrationSounds);
    r.field("Controller", &SoundManager_Own::Controller);
    r.field("TelePhone", &SoundManager_Own::TelePhone);
    r.field("printer", &SoundManager_Own::printer);
    r.field("light_on", &SoundManager_Own::light_on);
    r.field("light_off", &SoundManager_Own::light_off);
    r.field("vo_blowr", &SoundManager_Own::vo_blowr);
    r.field("vo_boom", &SoundManager_Own::vo_boom);
    r.field("vo_dust_remover", &SoundManager_Own::vo_dust_remover);
    r.field("vo_paintbrush", &SoundManager_Own::vo_paintbrush);
    r.field("vo_shower", &SoundManager_Own::vo_shower);
    r.field("vo_spider_boom", &SoundManager_Own::vo_spider_boom);
    r.field("vo_spounge", &SoundManager_Own::vo_spounge);
    r.field("vo_viper", &SoundManager_Own::vo_viper);
    r.field("vo_pluck_leaves", &SoundManager_Own::vo_pluck_leaves);
    r.field("vo_put_strawberry", &SoundManager_Own::vo_put_strawberry);
    r.field("superb_partticle", &SoundManager_Own::superb_partticle);
    r.field("gud_1", &SoundManager_Own::gud_1);
    r.field("gud_2", &SoundManager_Own::gud_2);
    r.field("hit", &SoundManager_Own::hit);
    r.field("magic_wall", &SoundManager_Own::magic_wall);
    r.field("part_thread", &SoundManager_Own::part_thread);
    r.field("Star_1", &SoundManager_Own::Star_1);
    r.field("Star_2", &SoundManager_Own::Star_2);
    r.field("complete", &SoundManager_Own::complete);
    r.field("fire_cracker_boom_Long", &SoundManager_Own::fire_cracker_boom_Long);
    r.field("fire_cracker_boom", &SoundManager_Own::fire_cracker_boom);
    r.field("hit_boom", &SoundManager_Own::hit_boom);
    r.field("vfx_thin_star", &SoundManager_Own::vfx_thin_star);
    r.field("vfx_thick_star", &SoundManager_Own::vfx_thick_star);
    r.field("pos", &SoundManager_Own::pos);
    r.field("OnCelebration", &SoundManager_Own::OnCelebration);
    r.method("Click_s", &SoundManager_Own::Click_s);
    r.method("Part_s", &SoundManager_Own::Part_s);
    r.method("Celebration_s", &SoundManager_Own::Celebration_s);
    r.method("StopSound", &SoundManager_Own::StopSound);
    r.method("b_light_on", &SoundManager_Own::b_light_on);
    r.method("b_light_off", &SoundManager_Own::b_light_off);
    r.method("v_o_blower", &SoundManager_Own::v_o_blower);
    r.method("v_o_boom", &SoundManager_Own::v_o_boom);
    r.method("v_o_dust_remover", &SoundManager_Own::v_o_dust_remover);
    r.method("v_o_dust_paint_brush", &SoundManager_Own::v_o_dust_paint_brush);
    r.method("v_o_shower", &SoundManager_Own::v_o_shower);
    r.method("v_o_spider", &SoundManager_Own::v_o_spider);
    r.method("v_o_spounge", &SoundManager_Own::v_o_spounge);
    r.method("v_o_viper", &SoundManager_Own::v_o_viper);
    r.method("v_o_pluck_leaves", &SoundManager_Own::v_o_pluck_leaves);
    r.method("v_o_put_strawberry", &SoundManager_Own::v_o_put_strawberry);
    r.method("superb_part", &SoundManager_Own::superb_part);
    r.method("P_Gud_1", &SoundManager_Own::P_Gud_1);
    r.method("P_Gud_2", &SoundManager_Own::P_Gud_2);
    r.method("P_Hit", &SoundManager_Own::P_Hit);
    r.method("P_Magic_Wall", &SoundManager_Own::P_Magic_Wall);
    r.method("P_Third", &SoundManager_Own::P_Third);
    r.method("P_Star_1", &SoundManager_Own::P_Star_1);
    r.method("P_Star_2", &SoundManager_Own::P_Star_2);
    r.method("P_Complete", &SoundManager_Own::P_Complete);
    r.method("P_Fire_Cracker_Boom_Long", &SoundManager_Own::P_Fire_Cracker_Boom_Long);
    r.method("P_Fire_Cracker_Boom", &SoundManager_Own::P_Fire_Cracker_Boom);
    r.method("P_V_FX_Thin_Star", &SoundManager_Own::P_V_FX_Thin_Star);
    r.method("P_V_FX_Thick_Star", &SoundManager_Own::P_V_FX_Thick_Star);
    r.method("P_Hit_Boom", &SoundManager_Own::P_Hit_Boom);
    r.method("P_Hit_Boom_S", &SoundManager_Own::P_Hit_Boom_S);
    r.order(-1000); // its source is taken before other starts ask for it
}

// ---- SoundManagerObj ------------------------------------------------------------------

void SoundManagerObj::awake() { instance = this; }

// The upper bound of range counts as exclusive: three clips give range(0, 3) and an index of 0, 1
// or 2. The empty check must come first, since no index is valid for an empty list. The result
// refers to an element of the caller's list and lives no longer than that element.
const engine::SoundAsset& SoundManagerObj::pick(const std::vector<engine::SoundAsset>& list,
                                                const char* listName) {
    if (list.empty()) contentError(std::string(listName) + " is empty");
    return list[static_cast<size_t>(engine::random().range(0, static_cast<int>(list.size())))];
}

// The volume is set on each call because Play_Loop leaves the same source at 0.75. An effect
// played during a loop therefore raises the source to 1, and it stays there until the next
// Play_Loop.
void SoundManagerObj::Play_Effect(const engine::SoundAsset& clip) {
    if (!A_Source) contentError("A_Source is not set");
    if (clip.empty()) contentError("no clip to play");
    A_Source->clip = clip;
    A_Source->setVolume(1);
    A_Source->playOneShot(clip);
}

// Uses play() on the source's clip, not a one-shot, so the loop takes the place of the previous
// main clip. Nothing here turns looping on; that depends on how the source is set up.
void SoundManagerObj::Play_Loop(const engine::SoundAsset& clip) {
    if (!A_Source) contentError("A_Source is not set");
    if (clip.empty()) contentError("no clip to play");
    A_Source->clip = clip;
    A_Source->setVolume(0.75f);
    A_Source->play();
}

namespace {
// The list comes as a pointer to member because the manager is looked up inside the guarded call
// and may be absent; a plain reference would need the manager beforehand. Every check thus runs
// under the guard, which reports failures against the calling component and member.
void playRandom(engine::Component& by, const char* member,
                std::vector<engine::SoundAsset> SoundManagerObj::*list, const char* listName) {
    by.engine().guarded(&by, member, [&] {
        SoundManagerObj* sounds = SoundManagerObj::instance.get();
        if (!sounds) contentError("no SoundManagerObj in this scene");
        sounds->Play_Effect(SoundManagerObj::pick(sounds->*list, listName));
    });
}
} // namespace

void playRandomClick(engine::Component& by, const char* member) {
    playRandom(by, member, &SoundManagerObj::Clicks, "SoundManagerObj.Clicks");
}
void playRandomCompletion(engine::Component& by, const char* member) {
    playRandom(by, member, &SoundManagerObj::CompletionSound, "SoundManagerObj.CompletionSound");
}

SALON_REFLECT(SoundManagerObj, r) {
    r.staticField("instance", &SoundManagerObj::instance);
    r.field("A_Source", &SoundManagerObj::A_Source);
    r.field("Clicks", &SoundManagerObj::Clicks);
    r.field("CompletionSound", &SoundManagerObj::CompletionSound);
    r.field("CoinAd", &SoundManagerObj::CoinAd);
    r.field("CoinSub", &SoundManagerObj::CoinSub);
    // Content binds the plain names to the string versions, which wrap the clip name in a
    // SoundAsset before calling the real method. Renaming the quoted text would break those
    // bindings.
    r.method("Play_Effect", &SoundManagerObj::Play_EffectNamed);
    r.method("Play_Loop", &SoundManagerObj::Play_LoopNamed);
}

} // namespace game
