// The styling studio's controller ("HairMaking"). At start it shows the saved hairstyle and
// the character from behind and slides in the first tool (the scissors for hairstyles 1, 3
// and 4, the brush otherwise). After the brooch it turns the character to the front, applies
// the colour and jewellery buttons to her, and performs the exits.
//
// Contract:
// - Start runs after Brush's start (execution order), so the brush's guides are hidden and
//   `Brush::instance()` is registered before the first guide shows.
// - Every step stands alone: a missing reference or a bad number logs one line naming the
//   field or method, that step is skipped and the others run.
// - Choices read the pressed button's name as a decimal number (the UI's selected object). A
//   name that is not a number, no pressed button, or an index outside the picture list logs
//   one line and changes nothing. A colour changes front and back hair together or not at all.
// - Without a front character for the saved "CharacterNumber", FrontSwitch logs once and the
//   choices leave the character alone; the panels still slide.
// - MakeUpScene carries `_char_vorla` into "MakeUp&DressUp" as she looks: moved to the root
//   (keeping her place on screen) and kept across loads, held by `carriedCharacter`. She is
//   destroyed as soon as any other scene becomes active, so at most one exists.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/draw/sprite.h"

namespace game {

class GuidePoints;

class MakingManager : public engine::Component {
    SALON_COMPONENT(MakingManager)
public:
    static constexpr const char* kDressUpScene = "MakeUp&DressUp";
    static constexpr float kColorPanelDelay = 1.01f;

    // The styled character kept alive for "MakeUp&DressUp" (absent when none is carried).
    static inline engine::Ref<engine::GameObject> carriedCharacter;

    engine::Ref<engine::GameObject> loadingPanel;
    engine::Ref<engine::GameObject> AdCallerObject; // may be unset
    engine::Ref<engine::Sprite> CharacterImage;
    std::vector<engine::SpriteAsset> characters; // entry i: character i + 1
    // Entry i: character i + 1. Children: 0 hair (its 0 front, 1 back), 2 crown, 3 nose ring,
    // 4 necklace.
    std::vector<engine::Ref<engine::GameObject>> FrontCharacters;
    engine::Ref<engine::GameObject> BackCharacter;
    engine::Ref<engine::GameObject> brouch;
    engine::Ref<engine::GameObject> ref_brouch;
    engine::Ref<engine::GameObject> ref_brouchPanel;
    engine::Ref<engine::GameObject> next_switch;
    std::vector<engine::SpriteAsset> s_brouch;
    std::vector<engine::SpriteAsset> Style1FrontColor; // character 1
    std::vector<engine::SpriteAsset> Style1BackColor;  // every character
    std::vector<engine::SpriteAsset> Style2FrontColor, Style3FrontColor;
    std::vector<engine::SpriteAsset> Style4FrontColor;   // characters other than 1 to 3
    std::vector<engine::Ref<engine::GameObject>> Styles; // entry i: hairstyle i + 1
    engine::Ref<engine::GameObject> Scessor;
    engine::Ref<engine::GameObject> Brush2;
    engine::Ref<engine::GameObject> LeftToRightArrow;
    engine::Ref<engine::GameObject> _char_vorla;
    engine::Ref<engine::GameObject> ActiveFrontCharacter; // runtime: the one FrontSwitch showed
    engine::Ref<engine::GameObject> colors;
    engine::Ref<engine::GameObject> Button1;
    engine::Ref<engine::GameObject> Colors;
    engine::Ref<engine::GameObject> jewlaryPanel;
    engine::Ref<engine::GameObject> ToHome;
    engine::Ref<engine::GameObject> jButton;
    engine::Ref<engine::GameObject> NoseRingList;
    std::vector<engine::SpriteAsset> NoseRingSprites;
    engine::Ref<engine::GameObject> NeckLessList;
    std::vector<engine::SpriteAsset> NecklessSprites;
    engine::Ref<engine::GameObject> CrownList;
    std::vector<engine::SpriteAsset> CownSprites;
    engine::Event OnFrontSwitch; // raised when the character has turned to the front

    void start() override;
    engine::Task Stages(); // the back view: cut, brush, then the brooch stage

    void FrontSwitch();
    void PlayColorPanelAnim();
    void HairColor1();
    void changeColor(const std::vector<engine::SpriteAsset>& Style1FrontColor, int colorNumber);
    void Jewelary();
    void NoseRing();
    void neckless();
    void Crown();
    void ChangeNoseRing();
    void ChangeNeckLess();
    void ChangeCrown();
    void BrouchClicked(int ind);
    void NextBtnClicked();
    void MakeUpScene();
    void GoToDressUp();
    void BackToHairWash();
    void MainMenu();

    // The front-hair colour list for a character number.
    const std::vector<engine::SpriteAsset>& frontColorsFor(int characterNumber) const;

private:
    GuidePoints* tracing(engine::Component& tool); // null (and a log line) when it has none
    void putOn(int child, const std::vector<engine::SpriteAsset>& pictures, const char* list);
    void leaveFor(const char* scene, const char* method);
    void keepCharacter();
    bool frontMissingLogged_ = false;
};

} // namespace game
