/*
 * Drives the entry screen and the character and hair selection screens. A press on a choice
 * becomes a number read from the button's own name, is stored in the preferences and is followed
 * by the next scene's load, so choices pass between scenes through stored keys. The arrows page
 * through characters by counter, and a stored flag opens a second character. The entry screen runs
 * its lights and eyes on repeating timers.
 */
#include "game/selection/character_selection.h"

#include "engine/core/scenes.h"
#include "engine/ui/ui.h"
#include "game/shell/ads_call.h"
#include "game/shell/keys.h"

namespace game {

using engine::contentError;

// ---- characterSelection -------------------------------------------------------------------

void characterSelection::start() {
    Instance = this;
    counter = 0;
    // Home sets this before leaving. Being static it outlives the load, and it is cleared when
    // this screen starts again.
    FromCharSelection = false;
    // The hairstyle screens have no second character: without ch2 there is nothing to open.
    if (ch2 && engine().prefs().getInt(keys::SecondCharacter) == 1) openSecond();
    callAds(*this, "Start", [](AdsManager& ads) { ads.ShowBanner(); });
}

int characterSelection::pressedNumber() const {
    engine::GameObject* pressed = engine::ui::selectedObject();
    // Both failures leave by contentError, so callers can store the result without a check. A
    // button named "7" gives 7.
    if (!pressed) contentError("no pressed button to read a number from");
    int n = 0;
    if (!engine::tryParseInt(pressed->name(), n))
        contentError("pressed button \"" + pressed->name() + "\" is not named by a whole number");
    return n;
}

void characterSelection::leaveFor(const char* scene) {
    // Without its cover the screen still leaves: the panel's line, then the load.
    engine().guarded(this, "loadingPanel", [&] { loadingPanel->setActive(true); });
    engine().scenes().load(scene);
}

void characterSelection::SelectCharacter() {
    const int n = pressedNumber(); // a bad name ends the pick here: nothing stored, no load
    // One handler serves two screens. Button "3" on the character screen stores CharacterNumber 3
    // and opens the hair screen; there button "5" stores HairNumber 5 and goes on to HairWashing.
    if (engine().scenes().activeName() == kHairScreen) {
        engine().prefs().setInt(keys::HairNumber, n);
        leaveFor("HairWashing");
    } else {
        engine().prefs().setInt(keys::CharacterNumber, n);
        leaveFor(kHairScreen);
    }
}

void characterSelection::boyScene() { leaveFor("BoyHairSelection_vorla"); }

void characterSelection::boyStyle() {
    // Read before either key is written, so a badly named button changes neither.
    const int n = pressedNumber();
    engine().prefs().setInt(keys::CharacterNumber, n);
    // A boy has no girl's hairstyle: 0, as on a fresh install, so a hairstyle an earlier
    // girl chose never sends him to a braiding scene nor styles him in the studio.
    engine().prefs().setInt(keys::HairNumber, 0);
    leaveFor("HairWashing");
}

void characterSelection::RightArrow() {
    // Checked before counter moves, so a failed press leaves the screen as it was. With four
    // characters, counter goes from 2 to 3, the last index, and the right arrow hides; the left
    // one shows because there is now a character to go back to.
    if (counter + 1 >= static_cast<int>(characters.size()))
        contentError("right arrow at the last character (" + std::to_string(counter) + ")");
    counter += 1;
    CharOnOff(counter);
    Leftarrow->setActive(true);
    if (counter == static_cast<int>(characters.size()) - 1) Rightarrow->setActive(false);
}

void characterSelection::LeftArrow() {
    // The mirror of RightArrow: going from 1 to 0 hides the left arrow and makes sure the right
    // one shows.
    if (counter - 1 < 0) contentError("left arrow at the first character");
    counter -= 1;
    CharOnOff(counter);
    Rightarrow->setActive(true);
    if (counter == 0) Leftarrow->setActive(false);
}

void characterSelection::CharOnOff(int index) {
    for (size_t i = 0; i < characters.size(); ++i)
        if (characters[i]) characters[i]->setActive(static_cast<int>(i) == index);
}

void characterSelection::openSecond() {
    // Needs ch2 to have at least four children. An unlock stored earlier and a fresh one both open
    // the character through here.
    ch2->child(3).setActive(false);
    if (auto* button = ch2->getComponent<engine::Button>()) button->interactable = true;
}

void characterSelection::UnlockSecond() {
    // The next start reads this 1 and opens the character again.
    engine().prefs().setInt(keys::SecondCharacter, 1);
    openSecond();
    WatchVideos->setActive(false);
}

void characterSelection::Home() {
    FromCharSelection = true;
    leaveFor("menu");
}

SALON_REFLECT(characterSelection, r) {
    r.staticField("Instance", &characterSelection::Instance);
    r.staticField("FromCharSelection", &characterSelection::FromCharSelection);
    r.field("characters", &characterSelection::characters);
    r.field("Leftarrow", &characterSelection::Leftarrow);
    r.field("Rightarrow", &characterSelection::Rightarrow);
    r.field("loadingPanel", &characterSelection::loadingPanel);
    r.field("ch2", &characterSelection::ch2);
    r.field("WatchVideos", &characterSelection::WatchVideos);
    r.field("counter", &characterSelection::counter);
    r.method("SelectCharacter", &characterSelection::SelectCharacter);
    r.method("boyScene", &characterSelection::boyScene);
    r.method("boyStyle", &characterSelection::boyStyle);
    r.method("RightArrow", &characterSelection::RightArrow);
    r.method("LeftArrow", &characterSelection::LeftArrow);
    r.method("CharOnOff", &characterSelection::CharOnOff);
    r.method("UnlockSecond", &characterSelection::UnlockSecond);
    r.method("Home", &characterSelection::Home);
}

// ---- ui (entry screen) --------------------------------------------------------------------

void ui::start() {
    // Lightning switches light counter - 1 off and light counter on, so counter has to start at 1,
    // and with a single light index 1 would be out of range.
    counter = 1;
    if (Lights.size() < 2)
        engine().reportContentError(this, "Lights",
                                    "needs at least two lights; the strip stays off");
    else
        invokeRepeating("Lightning", 1, 0.7f);
    if (Eyes.empty())
        engine().reportContentError(this, "Eyes", "no eyes to blink; blinking stays off");
    else
        invokeRepeating("Blink", 1, 1);
}

void ui::OpenCharacterSelection() {
    engine().guarded(this, "loadingPanel", [&] { loadingPanel->setActive(true); });
    engine().scenes().load("CharacterSelection_vorla");
}

void ui::Lightning() {
    engine::item(Lights, counter - 1, "Lights")->setActive(false);
    engine::item(Lights, counter, "Lights")->setActive(true);
    counter += 1;
    // Back to 1, not 0, which keeps counter - 1 a valid index.
    if (counter >= static_cast<int>(Lights.size())) counter = 1;
}

void ui::Blink() {
    const int index = engine().random().range(0, static_cast<int>(Eyes.size()));
    auto& eyes = engine::item(Eyes, index, "Eyes");
    eyes->setActive(true);
    // Drops a close still pending. Eyes shut after 0.5 s and Blink repeats every second, so
    // normally none is; a wait longer than that interval would leave eyes open.
    stopAllCoroutines();
    startCoroutine(CloseEyes(eyes), "CloseEyes");
}

// The Ref is taken by value so the coroutine has its own across the wait, and is tested afterwards
// because the object may be gone by then.
engine::Task ui::CloseEyes(engine::Ref<engine::GameObject> eyes) {
    co_await engine::wait(0.5f);
    if (eyes) eyes->setActive(false);
}

SALON_REFLECT(ui, r) {
    r.field("Lights", &ui::Lights);
    r.field("Eyes", &ui::Eyes);
    r.field("loadingPanel", &ui::loadingPanel);
    r.field("counter", &ui::counter);
    // The registered name differs from the C++ one, so a lookup by string has to use
    // "characterSelection".
    r.method("characterSelection", &ui::OpenCharacterSelection);
    r.method("Lightning", &ui::Lightning);
    r.method("Blink", &ui::Blink);
}

} // namespace game
