/*
 * Runs the studio scene from the saved hairstyle and character to the exits. start shows the saved
 * hairstyle and launches the Stages coroutine, which waits for the scissors and then the brush to
 * finish before it shows the next object. The brooch menu's next button leads to FrontSwitch,
 * which picks ActiveFrontCharacter; the colour and jewellery buttons then change pictures on that
 * character's children, so they do nothing to her before it is set. The exits load another scene,
 * and MakeUpScene first takes the character along through the static carriedCharacter.
 */
#include "game/studio/making_manager.h"

#include "engine/core/scenes.h"
#include "engine/draw/animation.h"
#include "engine/tween/tween.h"
#include "game/shell/ads_call.h"
#include "game/stations/steps.h"
#include "game/studio/brush.h"
#include "game/studio/guides.h"
#include "game/studio/scessor.h"
#include "game/studio/studio_calls.h"

namespace game {

using engine::contentError;
using engine::GameObject;
using engine::tween::Ease;
using studio::need;
using studio::step;

namespace {

// Local positions, relative to each panel's own parent: where Jewelary sends the colour panel,
// where an opened jewellery list comes to rest, and where the two other lists wait.
constexpr engine::Vec2 kColorsAway{-1550, 0};
constexpr engine::Vec2 kListIn{233, 100};
constexpr engine::Vec2 kListOut{572, 0};
constexpr float kSlideSeconds = 1;

// Hairstyle 2, like a saved number outside 1 to 4, goes straight to the brush.
bool scissorsFirst(int hair) { return hair == 1 || hair == 3 || hair == 4; }

void slide(GameObject& object, engine::Vec2 to) {
    engine::tween::localMoveXY(object, to, kSlideSeconds).ease(Ease::OutBounce);
}

// Destroys the carried character once a scene other than "MakeUp&DressUp" is active: the
// dress-up scene's own exits destroy her, but every other way out would leave her on screen.
class CarriedCharacterWatch final : public engine::System {
public:
    // The handler outlives this constructor and holds the engine by reference, so the engine must
    // outlive the handler.
    explicit CarriedCharacterWatch(engine::Engine& e) {
        e.scenes().onActiveSceneChanged([&e](const std::string&, const std::string& now) {
            if (now == MakingManager::kDressUpScene) return;
            // Looked up first, because the dress-up scene's own exits may have destroyed her
            // already.
            if (GameObject* carried = MakingManager::carriedCharacter.get())
                e.destroyImmediate(*carried);
            MakingManager::carriedCharacter.reset();
        });
    }
};

} // namespace

// ---- start -------------------------------------------------------------------------------

void MakingManager::start() {
    const char* m = "Start";
    callAds(*this, m, [](AdsManager& ads) { ads.ShowBanner(); });

    const int hair = studio::savedHairNumber();
    // Saved numbers start at 1 and the list at 0: a saved 3 shows Styles[2] and hides the rest. A
    // number with no entry hides them all. This has to happen before the hairstyle components
    // start, since only the shown one may register its Instance.
    for (size_t i = 0; i < Styles.size(); ++i)
        if (Styles[i]) Styles[i]->setActive(static_cast<int>(i) + 1 == hair);

    step(*this, m, [&] {
        const int character = studio::savedCharacterNumber();
        // The range is checked before the cast to size_t: a saved 0 would otherwise become a huge
        // index. Character 2 takes characters[1].
        if (character < 1 || character > static_cast<int>(characters.size()))
            contentError("no characters entry for CharacterNumber " + std::to_string(character) +
                         " (" + std::to_string(characters.size()) + " entries)");
        need(CharacterImage, "CharacterImage").sprite =
            characters[static_cast<size_t>(character - 1)];
    });

    startCoroutine(Stages(), "Stages");
}

// The back view's stages: the cut (hairstyles 1, 3, 4), the brushing, then the brooch.
engine::Task MakingManager::Stages() {
    const char* m = "Stages";
    // The type is written game::Scessor because the member named Scessor hides it inside this
    // class. Both tools are looked up once, before the first wait, and the references are used
    // again after it.
    const engine::Ref<game::Scessor> scissors =
        Scessor ? Scessor->getComponent<game::Scessor>() : nullptr;
    const engine::Ref<Brush> brush = Brush2 ? Brush2->getComponent<Brush>() : nullptr;

    if (scissorsFirst(studio::savedHairNumber())) {
        step(*this, m, [&] { studio::enableMoveHelper(need(Scessor, "Scessor"), "Scessor"); });
        step(*this, m, [&] { need(LeftToRightArrow, "LeftToRightArrow").setActive(true); });
        // Null has two causes here. tracing has already reported a missing trigger area, so only a
        // missing scissors component is reported below. Either way the coroutine ends, and neither
        // the brushing nor the brooch stage starts.
        GuidePoints* points = scissors ? tracing(*scissors) : nullptr;
        if (!points) {
            if (!scissors) engine().reportContentError(this, m, "Scessor has no Scessor component");
            co_return;
        }
        // The stage is begun before its end is awaited. The coroutine then rests here until the
        // scissors report the end, however many frames that takes.
        scissors->beginStage(*points, 0);
        co_await scissors->stageEnd(); // cut through, released, home
        // The hand-over from scissors to brush: the scissors leave, the hair takes its cut
        // picture, the scissors' next object is enabled, and the celebration plays. The brush's
        // own stage begins only after this list.
        stations::steps(
            *this, m,
            {[&] { scissors->leave(game::Scessor::kAway, 1); },
             [&] { need(scissors->Hair1, "the scissors' Hair1").sprite = scissors->afterCutting1; },
             [&] {
                 studio::enableMoveHelper(need(scissors->shampo, "the scissors' shampo"),
                                          "the scissors' shampo");
             },
             [] { studio::celebrate(); }});
    } else {
        step(*this, m, [&] { studio::enableMoveHelper(need(Brush2, "Brush2"), "Brush2"); });
        // Without a cutting stage, the first brush guide has to be shown here. The brush's start
        // hides its guides and runs before this manager's, so it cannot hide Left again
        // afterwards.
        step(*this, m, [&] {
            if (!Brush::instance()) contentError("no Brush in the scene to show its Left guide");
            need(Brush::instance()->Left, "the brush's Left").setActive(true);
        });
    }

    // Both paths meet here. As with the scissors, tracing reports a missing trigger area itself,
    // and a missing brush is reported below.
    GuidePoints* points = brush ? tracing(*brush) : nullptr;
    if (!points) {
        if (!brush) engine().reportContentError(this, m, "Brush2 is not set or has no Brush");
        co_return;
    }
    brush->beginStage(*points, 0);
    // Finishing one guide is not enough: the brush's counter must be 1 and its return home must
    // have ended.
    co_await brush->stageEnd(); // the hairstyle finished, released, home
    stations::steps(*this, m,
                    {[&] { brush->leave(Brush::kAway, 1); },
                     [&] { need(brush->shampo, "the brush's shampo").setActive(true); }});
}

// Returns the trigger area on the tool's own object, or null after reporting it; callers must
// check for null before they begin a stage.
GuidePoints* MakingManager::tracing(engine::Component& tool) {
    auto* points = tool.gameObject().getComponent<GuidePoints>();
    if (!points)
        engine().reportContentError(
            this, "Stages",
            tool.gameObject().path() +
                " has no GuidePoints (its trigger area): its stage never ends");
    return points;
}

// ---- the front view ----------------------------------------------------------------------

void MakingManager::FrontSwitch() {
    const char* m = "FrontSwitch";
    step(*this, m, [&] { need(brouch, "brouch").setActive(false); });
    step(*this, m, [&] { need(BackCharacter, "BackCharacter").setActive(false); });
    step(*this, m, [&] { studio::enableMoveHelper(need(colors, "colors"), "colors"); });

    // The saved number is turned into an index, so character 1 uses entry 0. A number outside the
    // list and an unset entry both take the reporting branch.
    const int character = studio::savedCharacterNumber();
    const int index = character - 1;
    if (index >= 0 && index < static_cast<int>(FrontCharacters.size()) &&
        FrontCharacters[static_cast<size_t>(index)]) {
        GameObject& front = *FrontCharacters[static_cast<size_t>(index)];
        front.setActive(true);
        // changeColor and putOn work on this object. When no entry is found it is left as it was,
        // and while it is null they return without a word.
        ActiveFrontCharacter = &front;
    } else if (!frontMissingLogged_) {
        // Reported once per manager, even if FrontSwitch is called again.
        frontMissingLogged_ = true;
        engine().reportContentError(this, m,
                                    "no FrontCharacters entry for CharacterNumber " +
                                        std::to_string(character) + " (" +
                                        std::to_string(FrontCharacters.size()) +
                                        " entries): the choices leave the character alone");
    }

    // The method is named by a string, which must match the name registered in the reflection list
    // at the end.
    invoke("PlayColorPanelAnim", kColorPanelDelay);
    if (AdCallerObject) AdCallerObject->setActive(true);
    // Comes last, so listeners find the front character already shown and ActiveFrontCharacter
    // set.
    OnFrontSwitch.invoke();
}

void MakingManager::PlayColorPanelAnim() {
    auto* animation = need(colors, "colors").getComponent<engine::Animation>();
    if (!animation) contentError("colors has no Animation");
    animation->play();
}

// ---- colour ------------------------------------------------------------------------------

const std::vector<engine::SpriteAsset>& MakingManager::frontColorsFor(int characterNumber) const {
    // Every number other than 1, 2 and 3 falls to the fourth list, not just 4.
    switch (characterNumber) {
    case 1:
        return Style1FrontColor;
    case 2:
        return Style2FrontColor;
    case 3:
        return Style3FrontColor;
    default:
        return Style4FrontColor;
    }
}

void MakingManager::HairColor1() {
    step(*this, "HairColor1",
         [&] { studio::enableMoveHelper(need(Button1, "Button1"), "Button1"); });
    // The number of the pressed button picks the colour, and the saved character picks the list it
    // is taken from.
    const int n = studio::pressedNumber();
    changeColor(frontColorsFor(studio::savedCharacterNumber()), n);
}

// Recolours the front character's hair, which is her child 0: its child 0 is the front picture and
// its child 1 the back one. Hair with one child changes only in front, and hair with none stays as
// it is.
void MakingManager::changeColor(const std::vector<engine::SpriteAsset>& front, int colorNumber) {
    GameObject* character = ActiveFrontCharacter.get();
    if (!character) return; // FrontSwitch found none and said so
    if (character->childCount() == 0)
        contentError("the front character " + character->path() + " has no hair (child 0)");
    GameObject& hair = character->child(0);
    // The list is recognised by its address, so callers must pass the member itself. A copy would
    // be reported as Style4FrontColor.
    const char* frontName = &front == &Style1FrontColor   ? "Style1FrontColor"
                            : &front == &Style2FrontColor ? "Style2FrontColor"
                            : &front == &Style3FrontColor ? "Style3FrontColor"
                                                          : "Style4FrontColor";
    // Both pictures are checked before either changes: front and back hair never disagree.
    const engine::SpriteAsset* frontPicture = nullptr;
    const engine::SpriteAsset* backPicture = nullptr;
    if (hair.childCount() > 0) frontPicture = &studio::pictureAt(front, colorNumber, frontName);
    // The back pictures come from this one list for all characters; only the front list depends on
    // the character.
    if (hair.childCount() > 1)
        backPicture = &studio::pictureAt(Style1BackColor, colorNumber, "Style1BackColor");
    if (frontPicture) studio::setPicture(hair.child(0), *frontPicture);
    if (backPicture) studio::setPicture(hair.child(1), *backPicture);
}

// ---- jewellery -----------------------------------------------------------------------------

void MakingManager::Jewelary() {
    // Slides the colour panel out and enables the jewellery panel. Colors here and colors in
    // FrontSwitch are two separate fields that differ only in case.
    const char* m = "Jewelary";
    step(*this, m, [&] { slide(need(Colors, "Colors"), kColorsAway); });
    step(*this, m,
         [&] { studio::enableMoveHelper(need(jewlaryPanel, "jewlaryPanel"), "jewlaryPanel"); });
}

namespace {

// Pairs a list with its field name, so the helpers below can name it in a report. It refers to the
// manager's own field rather than copying it, and is meant only for use within one call.
struct ListRef {
    engine::Ref<GameObject>& list;
    const char* name;
};

// The part common to the three jewellery buttons: it enables ToHome and hides jButton, whichever
// list is opened.
void openList(MakingManager& self, const char* m, engine::Ref<GameObject>& toHome,
              engine::Ref<GameObject>& jButton) {
    step(self, m, [&] { studio::enableMoveHelper(need(toHome, "ToHome"), "ToHome"); });
    step(self, m, [&] { need(jButton, "jButton").setActive(false); });
}

void helper(MakingManager& self, const char* m, ListRef l, bool on) {
    step(self, m, [&] { studio::enableMoveHelper(need(l.list, l.name), l.name, on); });
}

// Brings one list in to (233, 100) and sends both others out to (572, 0). The others are sent out
// even if they are already there, so the result does not depend on which list was open before.
void moves(MakingManager& self, const char* m, ListRef in, ListRef out1, ListRef out2) {
    step(self, m, [&] { slide(need(in.list, in.name), kListIn); });
    step(self, m, [&] { slide(need(out1.list, out1.name), kListOut); });
    step(self, m, [&] { slide(need(out2.list, out2.name), kListOut); });
}

} // namespace

// Opens the nose ring list: its move helper goes on, the three lists slide, and then the other two
// helpers go off. neckless does the same with the roles changed.
void MakingManager::NoseRing() {
    const char* m = "NoseRing";
    openList(*this, m, ToHome, jButton);
    ListRef nose{NoseRingList, "NoseRingList"}, crown{CrownList, "CrownList"},
        neck{NeckLessList, "NeckLessList"};
    helper(*this, m, nose, true);
    moves(*this, m, nose, crown, neck);
    helper(*this, m, crown, false);
    helper(*this, m, neck, false);
}

void MakingManager::neckless() {
    const char* m = "neckless";
    openList(*this, m, ToHome, jButton);
    ListRef nose{NoseRingList, "NoseRingList"}, crown{CrownList, "CrownList"},
        neck{NeckLessList, "NeckLessList"};
    helper(*this, m, neck, true);
    moves(*this, m, neck, crown, nose);
    helper(*this, m, crown, false);
    helper(*this, m, nose, false);
}

// The order differs from the other two buttons: the helpers are set before the slides, and the
// crown list's own helper is switched off and then on again.
void MakingManager::Crown() {
    const char* m = "Crown";
    openList(*this, m, ToHome, jButton);
    ListRef nose{NoseRingList, "NoseRingList"}, crown{CrownList, "CrownList"},
        neck{NeckLessList, "NeckLessList"};
    helper(*this, m, nose, false);
    helper(*this, m, neck, false);
    helper(*this, m, crown, false);
    helper(*this, m, crown, true);
    moves(*this, m, crown, nose, neck);
}

// Puts the chosen picture on one child of the front character. Together with changeColor, the
// callers below fix her child order: 0 is the hair, 2 the crown, 3 the nose ring and 4 the
// necklace. Reordering her children would put pictures on the wrong parts.
void MakingManager::putOn(int child, const std::vector<engine::SpriteAsset>& pictures,
                          const char* list) {
    const int n = studio::pressedNumber();
    // The picture is looked up before the character, so a number with no picture is noticed even
    // when no front character is set.
    const engine::SpriteAsset& picture = studio::pictureAt(pictures, n, list);
    GameObject* character = ActiveFrontCharacter.get();
    if (!character) return; // FrontSwitch found none and said so
    // A character with 4 children has indexes 0 to 3, so asking for the necklace, child 4, is
    // reported here.
    if (child >= character->childCount())
        contentError("the front character " + character->path() + " has no child " +
                     std::to_string(child));
    studio::setPicture(character->child(child), picture);
}

void MakingManager::ChangeNoseRing() { putOn(3, NoseRingSprites, "NoseRingSprites"); }
void MakingManager::ChangeNeckLess() { putOn(4, NecklessSprites, "NecklessSprites"); }
void MakingManager::ChangeCrown() { putOn(2, CownSprites, "CownSprites"); }

// ---- the brooch menu ---------------------------------------------------------------------

void MakingManager::BrouchClicked(int ind) {
    // The picture is fetched before anything changes, so a choice without one leaves the reference
    // brooch and the next button as they were. Further clicks simply replace the picture.
    const engine::SpriteAsset& picture = studio::pictureAt(s_brouch, ind, "s_brouch");
    GameObject& reference = need(ref_brouch, "ref_brouch");
    studio::setPicture(reference, picture);
    reference.setActive(true);
    need(next_switch, "next_switch").setActive(true);
}

// Closes the brooch menu, then turns to the front view. FrontSwitch is called outside the steps
// and wraps its own changes in steps under its own name.
void MakingManager::NextBtnClicked() {
    const char* m = "NextBtnClicked";
    step(*this, m, [&] { need(next_switch, "next_switch").setActive(false); });
    step(*this, m, [&] { need(ref_brouchPanel, "ref_brouchPanel").setActive(false); });
    FrontSwitch();
}

// ---- exits -------------------------------------------------------------------------------

void MakingManager::leaveFor(const char* scene, const char* method) {
    // The panel is switched on before the load is requested. The method name is passed in so that
    // a report names the exit that was pressed.
    step(*this, method, [&] { need(loadingPanel, "loadingPanel").setActive(true); });
    engine().scenes().load(scene);
}

// Makes the character outlive the scene change. It has to finish before the load is requested, or
// she would go with the old scene.
void MakingManager::keepCharacter() {
    GameObject& character = need(_char_vorla, "_char_vorla");
    // The comparison matters when this runs twice for the same character: without it, she would be
    // destroyed just before being kept.
    if (GameObject* old = carriedCharacter.get(); old && old != &character)
        engine().destroyImmediate(*old); // at most one bride
    // Detached first, so that she no longer depends on a parent that stays behind in this scene.
    if (character.parent()) character.setParent(nullptr, true);
    engine().dontDestroyOnLoad(character);
    carriedCharacter = &character;
    // Asking for the system puts the watch in place before the scene changes. The coming change to
    // the dress-up scene leaves her alone; a later change to another scene destroys her.
    engine().system<CarriedCharacterWatch>();
}

void MakingManager::MakeUpScene() {
    step(*this, "MakeUpScene", [&] { keepCharacter(); });
    leaveFor(kDressUpScene, "MakeUpScene");
}

// These three exits do not call keepCharacter, so they take nobody along from this scene.
void MakingManager::GoToDressUp() { leaveFor("DressUp", "GoToDressUp"); }
void MakingManager::BackToHairWash() { leaveFor("HairWashing", "BackToHairWash"); }
void MakingManager::MainMenu() { leaveFor("menu", "MainMenu"); }

// ---- reflection --------------------------------------------------------------------------

SALON_REFLECT(MakingManager, r) {
    // Names are registered exactly as the members are spelled, CownSprites and jewlaryPanel
    // included. colors and Colors are separate entries, so a change of case would make one collide
    // with the other.
    r.field("loadingPanel", &MakingManager::loadingPanel);
    r.field("AdCallerObject", &MakingManager::AdCallerObject);
    r.field("CharacterImage", &MakingManager::CharacterImage);
    r.field("characters", &MakingManager::characters);
    r.field("FrontCharacters", &MakingManager::FrontCharacters);
    r.field("BackCharacter", &MakingManager::BackCharacter);
    r.field("brouch", &MakingManager::brouch);
    r.field("ref_brouch", &MakingManager::ref_brouch);
    r.field("ref_brouchPanel", &MakingManager::ref_brouchPanel);
    r.field("next_switch", &MakingManager::next_switch);
    r.field("s_brouch", &MakingManager::s_brouch);
    r.field("Style1FrontColor", &MakingManager::Style1FrontColor);
    r.field("Style1BackColor", &MakingManager::Style1BackColor);
    r.field("Style2FrontColor", &MakingManager::Style2FrontColor);
    r.field("Style3FrontColor", &MakingManager::Style3FrontColor);
    r.field("Style4FrontColor", &MakingManager::Style4FrontColor);
    r.field("Styles", &MakingManager::Styles);
    r.field("Scessor", &MakingManager::Scessor);
    r.field("Brush2", &MakingManager::Brush2);
    r.field("LeftToRightArrow", &MakingManager::LeftToRightArrow);
    r.field("_char_vorla", &MakingManager::_char_vorla);
    r.field("ActiveFrontCharacter", &MakingManager::ActiveFrontCharacter);
    r.field("colors", &MakingManager::colors);
    r.field("Button1", &MakingManager::Button1);
    r.field("Colors", &MakingManager::Colors);
    r.field("jewlaryPanel", &MakingManager::jewlaryPanel);
    r.field("ToHome", &MakingManager::ToHome);
    r.field("jButton", &MakingManager::jButton);
    r.field("NoseRingList", &MakingManager::NoseRingList);
    r.field("NoseRingSprites", &MakingManager::NoseRingSprites);
    r.field("NeckLessList", &MakingManager::NeckLessList);
    r.field("NecklessSprites", &MakingManager::NecklessSprites);
    r.field("CrownList", &MakingManager::CrownList);
    r.field("CownSprites", &MakingManager::CownSprites);
    r.field("OnFrontSwitch", &MakingManager::OnFrontSwitch);
    // Static, so it is shared by all managers and still refers to the character after this scene's
    // manager is gone.
    r.staticField("carriedCharacter", &MakingManager::carriedCharacter);
    r.method("FrontSwitch", &MakingManager::FrontSwitch);
    r.method("PlayColorPanelAnim", &MakingManager::PlayColorPanelAnim);
    r.method("HairColor1", &MakingManager::HairColor1);
    r.method("Jewelary", &MakingManager::Jewelary);
    r.method("NoseRing", &MakingManager::NoseRing);
    r.method("neckless", &MakingManager::neckless);
    r.method("Crown", &MakingManager::Crown);
    r.method("ChangeNoseRing", &MakingManager::ChangeNoseRing);
    r.method("ChangeNeckLess", &MakingManager::ChangeNeckLess);
    r.method("ChangeCrown", &MakingManager::ChangeCrown);
    r.method("BrouchClicked", &MakingManager::BrouchClicked);
    r.method("NextBtnClicked", &MakingManager::NextBtnClicked);
    r.method("MakeUpScene", &MakingManager::MakeUpScene);
    r.method("GoToDressUp", &MakingManager::GoToDressUp);
    r.method("BackToHairWash", &MakingManager::BackToHairWash);
    r.method("MainMenu", &MakingManager::MainMenu);
}

} // namespace game
