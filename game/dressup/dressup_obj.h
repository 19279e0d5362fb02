// The dress-up scenes' controller ("MakeUp&DressUp", "DressUp", "4.DressUp"): it finds the
// character to dress, puts each chosen item on her at once, opens coin-locked items without
// taking coins, runs the final show and leaves for the character screen or the menu.
//
// Who is dressed (InitItem):
// - the styled character the studio carried over, while she lives; the scene's own
//   characters stay hidden, whatever enableCharacter says;
// - else, with enableCharacter (set by the braiding's Next), the scene's own character under
//   characterParent whose name is the saved "CharacterNumber", or the lowest-numbered one,
//   with a log line, when there is none of that number;
// - else the scene's shown default character, found by her parts' names.
// Her parts are her shown objects named "Blush", "Crown", "EarRing", "Neckless", "Dress",
// "DefualtDress" and child 1 of "Eyes" (the eye shadow). The lenses, the lips and the wigs
// belong to the scene and fit every character. A missing part logs one line at set-up and
// its category then does nothing.
//
// Items: a tab or an item index outside its list, or an empty entry, logs one line and
// changes nothing. Otherwise the item plays a random SoundManagerObj click (a dress asks for
// an interstitial first) and goes on; without a sound manager only the click is skipped.
//
// Leaving: each exit runs once (a second press is ignored) and always loads, even when the
// clean-up fails. DestroyReadyBride removes a carried character whatever the flag (without
// one, with the flag false, the root two levels above "Blush"), then clears the flag. Left
// any other way, the studio removes her once the next scene is active.
#pragma once
#include <initializer_list>
#include <vector>

#include "engine/core/engine.h"
#include "game/shell/coins.h"

namespace game {

class DressUpObj : public engine::Component, public CoinLock {
    SALON_COMPONENT(DressUpObj)
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using Pictures = std::vector<engine::SpriteAsset>;

    ObjectRef loadingPanel;
    std::vector<ObjectRef> AllGrids; // item panels, one per category tab
    ObjectRef mainGrid;              // the category bar (the Next button is on it)
    std::vector<ObjectRef> AllHairs; // wigs, one shown at a time
    // Pictures (an object with a Sprite or a UI Image): the dressed character's, found at
    // set-up, and the scene's lenses and lips.
    ObjectRef Blush, Crown, Dress, Earing, EyeShadow, Necklace;
    ObjectRef Lens1, Lens2, Lips;
    Pictures BlushOns, CrownS, Dress_S, Earing_S, EyeShadow_S, Lens_S, Lips_S, Necklace_S;
    ObjectRef tempDress; // the default dress, hidden once a dress is chosen
    ObjectRef Nextbtn;
    ObjectRef finalPopup;
    ObjectRef characterParent; // the scene's own characters, named by number, all hidden
    ObjectRef adCallerObj;     // shown during the last second before the character screen

    // True: show the scene's own character by "CharacterNumber" (set by HomeBtnObj).
    static inline bool _enableCharacter = false;
    static bool enableCharacter() { return _enableCharacter; }

    void start() override;

    void InitItem();
    void MainGrids_Click(int q);
    void BlushBtns(int a);
    void CrownBtns(int a);
    void DressBtns(int a);
    void WigsBtns(int a);
    void EaringsBtns(int a);
    void EyeShadowBtns(int a);
    void LensBtns(int a);
    void LipsBtns(int a);
    void NecklaceBtns(int a);

    void LoadFinalScene();
    void ShowFinalPopUp();
    void LoadSelection();
    void LoadSelection2();
    void LoadMain();
    void DestroyReadyBride();

    // The character being dressed: the carried one, a shown child of characterParent, or
    // none (the scene's default character, found by name).
    engine::GameObject* dressedCharacter() const { return dressed_.get(); }
    // The whole character as she stands: the dressed one, else the default character's root.
    engine::GameObject* lookRoot() const;

protected:
    engine::Component& carrier() override { return *this; }
    bool paysCoins() const override { return false; } // the total need only reach the price

private:
    engine::GameObject* chooseCharacter();
    engine::GameObject* ownCharacter(int number);
    ObjectRef findPart(const char* name) const;
    void takeParts();
    void playClick(const char* operation);
    const engine::SpriteAsset& pictureAt(const Pictures& list, const char* listName, int a) const;
    // Checks the item, plays the click, then puts the picture on the parts (and draws them).
    void wear(const char* operation, const Pictures& list, const char* listName, int a,
              std::initializer_list<const ObjectRef*> parts, bool draw);
    void showOneOf(const char* operation, const std::vector<ObjectRef>& list, const char* listName,
                   int index);
    bool beginLeaving();

    ObjectRef dressed_;
    bool leaving_ = false;
};

} // namespace game
