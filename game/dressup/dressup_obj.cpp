/*
 * Runs the dress-up scene: it picks the character to dress, finds her changeable parts by object
 * name and swaps their pictures as item buttons are pressed. Set-up has to come first, since
 * InitItem fixes dressed_ and fills the part references that the button methods read at each
 * press. Most presses go through showOneOf or wear, which check the entry before they change
 * anything. The final show hides the menus and opens a popup after a delay. Both ways out pass
 * through beginLeaving, which lets one press through, removes the character and leaves the scene
 * load to its caller.
 */
#include "game/dressup/dressup_obj.h"

#include <climits>
#include <string>

#include "engine/core/scenes.h"
#include "engine/draw/particles.h"
#include "engine/draw/sprite.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/shell/ads_call.h"
#include "game/shell/keys.h"
#include "game/shell/sound_managers.h"
#include "game/studio/making_manager.h"

namespace game {

using engine::contentError;
using engine::GameObject;
namespace tw = engine::tween;

namespace {

// A picture is the Sprite, or else the UI Image, on an object.
void setPicture(GameObject& o, const engine::SpriteAsset& picture) {
    // A Sprite wins when the object has both. Callers use pointers right after a failed check has
    // called contentError, so this code relies on that call not returning.
    if (auto* s = o.getComponent<engine::Sprite>())
        s->sprite = picture;
    else if (auto* i = o.getComponent<engine::Image>())
        i->sprite = picture;
    else
        contentError(o.path() + " has no Sprite or Image");
}

// Switches the component and not the object, so children stay active and findShown can still find
// an undrawn part.
void setDrawn(GameObject& o, bool on) {
    if (auto* s = o.getComponent<engine::Sprite>())
        s->setEnabled(on);
    else if (auto* i = o.getComponent<engine::Image>())
        i->setEnabled(on);
    else
        contentError(o.path() + " has no Sprite or Image");
}

// The first shown object of that name in the tree, the root included.
GameObject* findShown(GameObject& root, const std::string& name) {
    // An inactive object ends the search of its whole branch. Otherwise the walk goes depth first,
    // parent before children, and the first of several equal names wins.
    if (!root.activeInHierarchy()) return nullptr;
    if (root.name() == name) return &root;
    for (auto& child : root.children())
        if (GameObject* found = findShown(*child, name)) return found;
    return nullptr;
}

// The objects a dressed character has, by name.
constexpr const char* kPartNames[] = {"Blush", "Crown",        "EarRing", "Neckless",
                                      "Dress", "DefualtDress", "Eyes"};

// The styled character the studio carried over, unless she is on her way out.
GameObject* carriedCharacter() {
    GameObject* c = MakingManager::carriedCharacter.get();
    return c && !c->destroyPending() ? c : nullptr;
}

// Gives null when the chain is shorter than asked or starts at null, and the object itself for 0
// levels.
GameObject* ancestor(GameObject* o, int levels) {
    for (int i = 0; i < levels && o; ++i)
        o = o->parent();
    return o;
}

} // namespace

// ---- start and set-up ---------------------------------------------------------------------

void DressUpObj::start() {
    engine::Engine& e = engine();
    e.guarded(this, "Start", [&] {
        // Must precede the tween, which dereferences the button. The block is guarded apart from
        // the item set-up below, which does not depend on the button.
        if (!Nextbtn) contentError("Nextbtn is not set: there is no way to the final show");
        tw::scale(*Nextbtn, {1, 1, 0}, 0.35f).delay(4);
    });
    callAds(*this, "Start", [](AdsManager& ads) { ads.ShowBanner(); });
    // "FirstTime", then the items paid on an earlier visit open again.
    e.guarded(this, "Start", [&] { restoreCoinLocks(); });
    e.guarded(this, "InitItem", [&] { InitItem(); });
    callAds(*this, "Start", [](AdsManager& ads) { ads.ShowInterstitial(); });
}

// The order matters: takeParts searches under dressed_. A null dressed_ is a valid outcome and
// makes it search the scene by name instead.
void DressUpObj::InitItem() {
    dressed_ = chooseCharacter();
    takeParts();
}

// Tries the carried character first, then the scene's numbered one if the static flag asks for it,
// then the default one. Null stands for that default character, which has no root recorded here.
GameObject* DressUpObj::chooseCharacter() {
    if (GameObject* carried = carriedCharacter()) return carried;
    const int number = engine().prefs().getInt(keys::CharacterNumber);
    if (_enableCharacter) return ownCharacter(number);
    // One part found is enough to count as a default character, even if the others are missing.
    // takeParts reports those later.
    for (const char* part : kPartNames)
        if (engine().findByName(part, false)) return nullptr; // the scene's default character
    // Opened with nobody to dress (no carried character, no default one): the saved
    // character steps in rather than leaving every item without a part.
    engine::log::info("DressUpObj: nobody to dress in " + engine().scenes().activeName() +
                      "; showing a character of the scene");
    return ownCharacter(number);
}

// Shows the scene's character of that number, or the lowest-numbered one with a log line.
GameObject* DressUpObj::ownCharacter(int number) {
    if (!characterParent) {
        engine().reportContentError(this, "characterParent", "not set: no character to show");
        return nullptr;
    }
    // One pass finds both the match and the fallback. With children "3", "1" and "2" and a saved
    // number of 7, nothing matches and "1" is shown. Of two children with the same number the
    // first is taken.
    GameObject* chosen = nullptr;
    GameObject* lowest = nullptr;
    int lowestNumber = INT_MAX;
    for (auto& child : characterParent->children()) {
        int n = 0;
        if (!engine::tryParseInt(child->name(), n)) {
            engine().reportContentError(this, "characterParent",
                                        "child \"" + child->name() +
                                            "\" is not named by a number; skipped");
            continue;
        }
        if (n == number && !chosen) chosen = child.get();
        if (n < lowestNumber) {
            lowestNumber = n;
            lowest = child.get();
        }
    }
    if (!chosen && lowest) {
        // A level-line player reaches here from the braids without having picked anyone.
        engine::log::info("DressUpObj: no character " + std::to_string(number) + "; showing " +
                          lowest->name());
        chosen = lowest;
    }
    if (!chosen) {
        engine().reportContentError(this, "characterParent", "has no character to show");
        return nullptr;
    }
    // Has to happen before takeParts, because findShown gives up at an inactive root. Siblings are
    // left as they are.
    chosen->setActive(true);
    return chosen;
}

// With a known character the search stays inside her tree, so an object of the same name elsewhere
// in the scene is not picked up.
DressUpObj::ObjectRef DressUpObj::findPart(const char* name) const {
    if (GameObject* root = dressed_.get()) return findShown(*root, name);
    return engine().findByName(name, false);
}

// Overwrites these references on every call, whatever the scene content had put there. A part that
// is not found is stored as null, and the button methods test for that.
void DressUpObj::takeParts() {
    struct Part {
        ObjectRef& field;
        const char* fieldName;
        const char* objectName;
    };
    // Field, name for the report, name of the object. The last two differ in places, as with
    // Earing and "EarRing", and the object names must match the scene's spelling exactly.
    const Part parts[] = {{Blush, "Blush", "Blush"},     {Crown, "Crown", "Crown"},
                          {Earing, "Earing", "EarRing"}, {Necklace, "Necklace", "Neckless"},
                          {Dress, "Dress", "Dress"},     {tempDress, "tempDress", "DefualtDress"}};
    const std::string who = dressed_ ? " on " + dressed_->path() : std::string();
    for (const Part& p : parts) {
        p.field = findPart(p.objectName);
        if (!p.field)
            engine().reportContentError(this, p.fieldName,
                                        std::string("no shown object named \"") + p.objectName +
                                            "\"" + who);
    }
    // Cleared first so that a repeated set-up cannot keep the eye shadow of an earlier character
    // when one of the checks below fails.
    EyeShadow = nullptr;
    // The eye shadow is found by position, not by name: it is the second child of "Eyes", so
    // reordering those children changes which object gets the picture.
    if (ObjectRef eyes = findPart("Eyes"); !eyes)
        engine().reportContentError(this, "EyeShadow", "no shown object named \"Eyes\"" + who);
    else if (eyes->childCount() < 2)
        engine().reportContentError(this, "EyeShadow",
                                    eyes->path() + " has no child 1 (the eye shadow)");
    else
        EyeShadow = &eyes->child(1);
    // The scene's own pictures, told here once rather than at every press.
    const std::pair<const ObjectRef*, const char*> designed[] = {
        {&Lens1, "Lens1"}, {&Lens2, "Lens2"}, {&Lips, "Lips"}};
    for (auto [ref, name] : designed)
        if (!*ref) engine().reportContentError(this, name, "not set");
}

// ---- tabs and items -----------------------------------------------------------------------

void DressUpObj::playClick(const char* operation) {
    // Has a guard of its own inside the caller's, so a missing sound is reported here and the
    // change of look still goes on.
    engine().guarded(this, operation, [&] {
        SoundManagerObj* sounds = SoundManagerObj::instance.get();
        if (!sounds) contentError("no SoundManagerObj in this scene: no click");
        sounds->Play_Effect(SoundManagerObj::pick(sounds->Clicks, "Clicks"));
    });
}

// The entry is fetched and checked before the others are hidden, so an unset one leaves the
// current choice on screen.
void DressUpObj::showOneOf(const char* operation, const std::vector<ObjectRef>& list,
                           const char* listName, int index) {
    engine().guarded(this, operation, [&] {
        GameObject* chosen = engine::item(list, index, listName).get();
        if (!chosen)
            contentError(std::string(listName) + "[" + std::to_string(index) + "] is not set");
        playClick(operation);
        for (auto& o : list)
            if (o) o->setActive(false);
        // Comes after the loop, which also switches off the chosen object.
        chosen->setActive(true);
    });
}

const engine::SpriteAsset& DressUpObj::pictureAt(const Pictures& list, const char* listName,
                                                 int a) const {
    const engine::SpriteAsset& picture = engine::item(list, a, listName);
    // An Image with an empty sprite would draw as a plain coloured rectangle, so an empty entry is
    // refused before it reaches a part.
    if (picture.empty())
        contentError(std::string(listName) + "[" + std::to_string(a) + "] is empty");
    return picture;
}

// Puts one picture on all the given parts or on none. The parts are passed as pointers to the
// fields, so each press sees what takeParts stored last. With draw set, a part that was not drawn
// is switched on as well.
void DressUpObj::wear(const char* operation, const Pictures& list, const char* listName, int a,
                      std::initializer_list<const ObjectRef*> parts, bool draw) {
    engine().guarded(this, operation, [&] {
        const engine::SpriteAsset& picture = pictureAt(list, listName, a);
        // Checks the whole list before the first change: with Lens1 set and Lens2 missing, neither
        // eye changes and no click sounds.
        for (const ObjectRef* part : parts)
            if (!*part) return; // told at set-up: this category has nothing to change
        playClick(operation);
        for (const ObjectRef* part : parts) {
            setPicture(**part, picture);
            if (draw) setDrawn(**part, true);
        }
    });
}

void DressUpObj::MainGrids_Click(int q) { showOneOf("MainGrids_Click", AllGrids, "AllGrids", q); }
void DressUpObj::WigsBtns(int a) { showOneOf("WigsBtns", AllHairs, "AllHairs", a); }

void DressUpObj::BlushBtns(int a) { wear("BlushBtns", BlushOns, "BlushOns", a, {&Blush}, true); }
void DressUpObj::CrownBtns(int a) { wear("CrownBtns", CrownS, "CrownS", a, {&Crown}, true); }
void DressUpObj::EaringsBtns(int a) {
    wear("EaringsBtns", Earing_S, "Earing_S", a, {&Earing}, true);
}
// Passes false for draw, as the lenses and lips do: only the picture changes, and a part that is
// switched off stays off.
void DressUpObj::EyeShadowBtns(int a) {
    wear("EyeShadowBtns", EyeShadow_S, "EyeShadow_S", a, {&EyeShadow}, false);
}
void DressUpObj::LensBtns(int a) { wear("LensBtns", Lens_S, "Lens_S", a, {&Lens1, &Lens2}, false); }
void DressUpObj::LipsBtns(int a) { wear("LipsBtns", Lips_S, "Lips_S", a, {&Lips}, false); }
void DressUpObj::NecklaceBtns(int a) {
    wear("NecklaceBtns", Necklace_S, "Necklace_S", a, {&Necklace}, true);
}

// Does not use wear because a dress also asks for an ad and takes the place of the default dress.
// A bad entry or a missing Dress ends the press before the ad is requested.
void DressUpObj::DressBtns(int a) {
    engine().guarded(this, "DressBtns", [&] {
        const engine::SpriteAsset& picture = pictureAt(Dress_S, "Dress_S", a);
        if (!Dress) return; // told at set-up
        // Every dress asks; the ad manager's pacing decides whether one shows.
        callAds(*this, "DressBtns", [](AdsManager& ads) { ads.ShowInterstitial(); });
        playClick("DressBtns");
        setPicture(*Dress, picture);
        setDrawn(*Dress, true);
        // Comes last, so the default dress is hidden only once the new one has its picture and is
        // drawn. A missing tempDress does not stop the change.
        if (tempDress) setDrawn(*tempDress, false);
    });
}

// ---- final show ---------------------------------------------------------------------------

void DressUpObj::LoadFinalScene() {
    // Loads no scene despite the name: it clears the menus, starts the effects and the cheer, and
    // leaves the popup to a delayed call. Each missing piece is reported on its own, so the show
    // still reaches the popup.
    engine::Engine& e = engine();
    callAds(*this, "LoadFinalScene", [](AdsManager& ads) { ads.ShowInterstitial(); });
    for (auto& grid : AllGrids)
        if (grid) grid->setActive(false);
    if (mainGrid)
        mainGrid->setActive(false);
    else
        e.reportContentError(this, "mainGrid", "not set: the category bar stays");
    for (const char* name : {"abc1", "abc2", "abc3"}) {
        GameObject* o = e.findByName(name);
        auto* effect = o ? o->getComponent<engine::Particles>() : nullptr;
        if (effect)
            effect->play();
        else
            e.reportContentError(this, "LoadFinalScene",
                                 std::string("no particle effect named \"") + name + "\"");
    }
    if (SoundManager_Own* sounds = SoundManager_Own::Instance.get())
        e.guarded(this, "LoadFinalScene", [&] { sounds->Celebration_s(); });
    else
        e.reportContentError(this, "LoadFinalScene", "no SoundManager_Own in this scene: no cheer");
    // The method is given by name, so this string has to match its entry in the reflection table
    // below.
    invoke("ShowFinalPopUp", 1);
}

void DressUpObj::ShowFinalPopUp() {
    if (!finalPopup) contentError("finalPopup is not set");
    finalPopup->setActive(true);
}

// For the default character dressed_ is null, so her root is taken as the object two levels above
// Blush. Without a Blush the result is null.
GameObject* DressUpObj::lookRoot() const {
    if (GameObject* character = dressed_.get()) return character;
    return ancestor(Blush.get(), 2);
}

// ---- leaving ------------------------------------------------------------------------------

void DressUpObj::DestroyReadyBride() {
    // The flag is static and would outlive this object, so it is cleared before any of the exits
    // below. The copy keeps its old value for the test further down.
    const bool ownCharacter = _enableCharacter;
    _enableCharacter = false;
    // A carried character is marked to survive a scene load, so she has to be destroyed
    // explicitly.
    if (GameObject* carried = carriedCharacter()) {
        engine().destroy(*carried);
        return;
    }
    // The scene's own character is not destroyed here.
    if (ownCharacter) return;
    // Reached with the default character, and also when chooseCharacter fell back to a numbered
    // one without the flag.
    GameObject* root = ancestor(Blush.get(), 2);
    if (!root) contentError("no character root two levels above Blush to remove");
    engine().destroy(*root);
}

// Shared by both exits, so a press on one also blocks the other. Nothing here sets leaving_ back.
// The removal is guarded and its outcome not checked: true means this press may go on to load.
bool DressUpObj::beginLeaving() {
    if (leaving_) return false; // the first press is already on its way
    leaving_ = true;
    engine().guarded(this, "DestroyReadyBride", [&] { DestroyReadyBride(); });
    return true;
}

void DressUpObj::LoadSelection() {
    if (!beginLeaving()) return;
    if (adCallerObj)
        adCallerObj->setActive(true);
    else
        engine().reportContentError(this, "adCallerObj", "not set");
    // The ad object is switched on now and the load follows after a delay of 1. The name must
    // match the table below.
    invoke("LoadSelection2", 1);
}

// The delayed half of LoadSelection. It does not ask beginLeaving again, which would refuse since
// leaving_ is already set.
void DressUpObj::LoadSelection2() {
    if (loadingPanel)
        loadingPanel->setActive(true);
    else
        engine().reportContentError(this, "loadingPanel", "not set: no cover while loading");
    engine().scenes().load("CharacterSelection_vorla");
}

// Same gate as LoadSelection, but with no ad object and no delay: the cover goes up and the load
// is requested in the same call.
void DressUpObj::LoadMain() {
    if (!beginLeaving()) return;
    if (loadingPanel)
        loadingPanel->setActive(true);
    else
        engine().reportContentError(this, "loadingPanel", "not set: no cover while loading");
    engine().scenes().load("menu");
}

// Registers fields and methods under string names. Delayed calls use such names, so renaming a
// method means changing its string here and at the invoke. The run-time state dressed_ and
// leaving_ is not registered.
SALON_REFLECT(DressUpObj, r) {
    r.field("loadingPanel", &DressUpObj::loadingPanel);
    r.field("AllGrids", &DressUpObj::AllGrids);
    r.field("mainGrid", &DressUpObj::mainGrid);
    r.field("AllHairs", &DressUpObj::AllHairs);
    r.field("Blush", &DressUpObj::Blush);
    r.field("Crown", &DressUpObj::Crown);
    r.field("Dress", &DressUpObj::Dress);
    r.field("Earing", &DressUpObj::Earing);
    r.field("EyeShadow", &DressUpObj::EyeShadow);
    r.field("Necklace", &DressUpObj::Necklace);
    r.field("Lens1", &DressUpObj::Lens1);
    r.field("Lens2", &DressUpObj::Lens2);
    r.field("Lips", &DressUpObj::Lips);
    r.field("BlushOns", &DressUpObj::BlushOns);
    r.field("CrownS", &DressUpObj::CrownS);
    r.field("Dress_S", &DressUpObj::Dress_S);
    r.field("Earing_S", &DressUpObj::Earing_S);
    r.field("EyeShadow_S", &DressUpObj::EyeShadow_S);
    r.field("Lens_S", &DressUpObj::Lens_S);
    r.field("Lips_S", &DressUpObj::Lips_S);
    r.field("Necklace_S", &DressUpObj::Necklace_S);
    r.field("tempDress", &DressUpObj::tempDress);
    r.field("Nextbtn", &DressUpObj::Nextbtn);
    r.field("finalPopup", &DressUpObj::finalPopup);
    r.field("characterParent", &DressUpObj::characterParent);
    reflectCoinLock(r);
    r.field("adCallerObj", &DressUpObj::adCallerObj);
    // Registered as static: there is one value for the class, not one per object.
    r.staticField("_enableCharacter", &DressUpObj::_enableCharacter);
    r.method("InitItem", &DressUpObj::InitItem);
    r.method("MainGrids_Click", &DressUpObj::MainGrids_Click);
    r.method("BlushBtns", &DressUpObj::BlushBtns);
    r.method("CrownBtns", &DressUpObj::CrownBtns);
    r.method("DressBtns", &DressUpObj::DressBtns);
    r.method("WigsBtns", &DressUpObj::WigsBtns);
    r.method("EaringsBtns", &DressUpObj::EaringsBtns);
    r.method("EyeShadowBtns", &DressUpObj::EyeShadowBtns);
    r.method("LensBtns", &DressUpObj::LensBtns);
    r.method("LipsBtns", &DressUpObj::LipsBtns);
    r.method("NecklaceBtns", &DressUpObj::NecklaceBtns);
    r.method("LoadFinalScene", &DressUpObj::LoadFinalScene);
    r.method("ShowFinalPopUp", &DressUpObj::ShowFinalPopUp);
    r.method("LoadSelection", &DressUpObj::LoadSelection);
    r.method("LoadSelection2", &DressUpObj::LoadSelection2);
    r.method("LoadMain", &DressUpObj::LoadMain);
    r.method("DestroyReadyBride", &DressUpObj::DestroyReadyBride);
}

} // namespace game
