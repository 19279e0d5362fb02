// The washing scene's hub. The tools reach it through References::instance(): it holds the
// per-character target lists they switch on and off, the progress bar, the pointing hint,
// the lice counter, the praise voice, the lice pop-up and the delayed interstitial.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/sound/sound.h"
#include "engine/ui/ui.h"
#include "game/washing/needed_counts.h"

namespace game {

using ObjectList = std::vector<engine::Ref<engine::GameObject>>;

// One character's stage targets. Their circle colliders make them countable.
struct CharacterTargets {
    ObjectList OilMask;       // oil spots: mask, circle collider, tag "Oil"
    ObjectList ShampoDrops;   // shampoo drops: sprite, collider, animation, tag "shampoDrop"
    ObjectList shampoBubbles; // foam bubbles: sprite, collider, tag "ShampoBubble"
    ObjectList waterDrops;    // water drops: sprite, collider, tag "waterDrop"
    ObjectList lices;         // head lice: hidden, each with a TweenScaleHelper
    engine::Ref<engine::GameObject> oilyLayer;
};

enum class TargetList { OilMask, ShampoDrops, shampoBubbles, waterDrops, lices };

class References final : public engine::Component {
    SALON_COMPONENT(References)
public:
    engine::Ref<engine::GameObject> handIndicator; // may be absent
    // Character i + 1's targets, reflected as OilMask1 ... oilyLayer7.
    std::array<CharacterTargets, washing::kCharacters> targets;
    engine::Ref<engine::GameObject> progressBar;
    engine::Ref<engine::Image> fillBar;
    engine::Ref<engine::GameObject> insectCounter;
    engine::Ref<engine::Text> insectAmountText;
    ObjectList mainItems; // entries may be absent
    std::vector<engine::SoundAsset> appreciation_sounds;
    engine::SoundAsset vo_killGerms;
    engine::Ref<engine::SoundSource> myAudio; // the hub's own source, taken at start
    static inline engine::Ref<References> Instance;
    int rand = 0; // the index the lice pop-up picked last
    float _addAmountInFillBarAfterEachCollide = 0;
    int totalInsect = 0;
    engine::Ref<engine::GameObject> AdLoading;
    engine::Event OnAppreciation; // raised with every praise: a stage has ended

    static References* instance() { return Instance.get(); }

    // Character n's targets; null outside 1 to 7.
    CharacterTargets* targetsOf(int characterNumber);
    ObjectList* listOf(int characterNumber, TargetList which);
    static std::string listName(TargetList which, int characterNumber); // "ShampoDrops3"
    // Entries that are present and carry their circle collider.
    static int usableEntries(const ObjectList& list);

    void onEnable() override;
    void start() override;

    // Bar to 0 and shown, one step = 1 / numberOfMasks (1 when the count is not above 0).
    void SetFillAmountAddAmount(int numberOfMasks);
    // One counted contact; the bar's "complete" effect from 0.98 on.
    void UpdateFillBarValue();
    void shampoDropsEnableCol(const ObjectList& drops, const std::string& listName = "drops");
    engine::Task LicesPopUps(ObjectList Lices, std::string listName = "Lices");
    void LicesFunc(const ObjectList& Lices);
    // Hides every entry of the given list and of every character's lice list.
    void DisableLices(const ObjectList& Lices);
    void UpdateInsectKillerText(int killAmount);
    engine::Task EnableIndicator(); // started by name, "EnableIndicator"
    void PlayAppreciationSound();
    void Play_V0();
    void MainItemStatus(bool _status);
    engine::Task AdsCall();

private:
    void prepareFirstCharacter();
};

} // namespace game
