// The two sound managers scenes place: SoundManager_Own for the salon scenes (clicks, voices
// and celebration effects on one source) and SoundManagerObj for the level scenes (one-shot
// effects that sound together).
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/draw/particles.h"
#include "engine/sound/sound.h"

namespace game {

class SoundManager_Own : public engine::Component {
    SALON_COMPONENT(SoundManager_Own)
public:
    static inline engine::Ref<SoundManager_Own> Instance;

    std::vector<engine::SoundAsset> clickSound, particleSounds, celebrationSounds;
    engine::Ref<engine::SoundSource> Controller;
    engine::SoundAsset TelePhone, printer, light_on, light_off;
    engine::SoundAsset vo_blowr, vo_boom, vo_dust_remover, vo_paintbrush, vo_shower, vo_spider_boom,
        vo_spounge, vo_viper, vo_pluck_leaves, vo_put_strawberry;
    engine::Ref<engine::Particles> superb_partticle, gud_1, gud_2, hit, magic_wall, part_thread,
        Star_1, Star_2, complete, fire_cracker_boom_Long, fire_cracker_boom, hit_boom,
        vfx_thin_star, vfx_thick_star;
    engine::Vec3 pos;
    engine::Event OnCelebration; // raised with every celebration sound

    void awake() override;
    void start() override;

    void Click_s();
    void Part_s();
    void Celebration_s();
    void StopSound();
    void b_light_on() { play(light_on, "light_on"); }
    void b_light_off() { play(light_off, "light_off"); }
    void v_o_blower() { play(vo_blowr, "vo_blowr"); }
    void v_o_boom() { play(vo_boom, "vo_boom"); }
    void v_o_dust_remover() { play(vo_dust_remover, "vo_dust_remover"); }
    void v_o_dust_paint_brush() { play(vo_paintbrush, "vo_paintbrush"); }
    void v_o_shower() { play(vo_shower, "vo_shower"); }
    void v_o_spider() { play(vo_spider_boom, "vo_spider_boom"); }
    void v_o_spounge() { play(vo_spounge, "vo_spounge"); }
    void v_o_viper() { play(vo_viper, "vo_viper"); }
    void v_o_pluck_leaves() { play(vo_pluck_leaves, "vo_pluck_leaves"); }
    void v_o_put_strawberry() { play(vo_put_strawberry, "vo_put_strawberry"); }
    void superb_part() { start(superb_partticle, "superb_partticle"); }
    void P_Gud_1() { start(gud_1, "gud_1"); }
    void P_Gud_2() { start(gud_2, "gud_2"); }
    void P_Hit() { start(hit, "hit"); }
    void P_Magic_Wall() { start(magic_wall, "magic_wall"); }
    void P_Third() { start(part_thread, "part_thread"); }
    void P_Star_1() { start(Star_1, "Star_1"); }
    void P_Star_2() { start(Star_2, "Star_2"); }
    void P_Complete() { start(complete, "complete"); }
    void P_Fire_Cracker_Boom_Long() { start(fire_cracker_boom_Long, "fire_cracker_boom_Long"); }
    void P_Fire_Cracker_Boom() { start(fire_cracker_boom, "fire_cracker_boom"); }
    void P_V_FX_Thin_Star() { start(vfx_thin_star, "vfx_thin_star"); }
    void P_V_FX_Thick_Star() { start(vfx_thick_star, "vfx_thick_star"); }
    void P_Hit_Boom();
    void P_Hit_Boom_S();

private:
    void play(const engine::SoundAsset& clip, const char* field);
    void playRandom(const std::vector<engine::SoundAsset>& list, const char* field, bool logName);
    void start(const engine::Ref<engine::Particles>& effect, const char* field);
};

class SoundManagerObj : public engine::Component {
    SALON_COMPONENT(SoundManagerObj)
public:
    static inline engine::Ref<SoundManagerObj> instance;

    engine::Ref<engine::SoundSource> A_Source;
    std::vector<engine::SoundAsset> Clicks, CompletionSound;
    engine::SoundAsset CoinAd, CoinSub;

    void awake() override;
    void Play_Effect(const engine::SoundAsset& clip);
    void Play_Loop(const engine::SoundAsset& clip);
    // Bindings pass clip names.
    void Play_EffectNamed(std::string clip) { Play_Effect({std::move(clip)}); }
    void Play_LoopNamed(std::string clip) { Play_Loop({std::move(clip)}); }
    // Callers draw one clip uniformly from a list; an empty list is a content error.
    static const engine::SoundAsset& pick(const std::vector<engine::SoundAsset>& list,
                                          const char* listName);
};

// A random element of the level sound manager's Clicks or CompletionSound, on behalf of a
// component: a scene without SoundManagerObj (or with an empty list) logs one content-error
// line naming the caller and its member, and the caller goes on.
void playRandomClick(engine::Component& by, const char* member);
void playRandomCompletion(engine::Component& by, const char* member);

} // namespace game
