/*
 * Builds the dress-up scene and the scenes around it as JSON, runs them in an engine of its own,
 * and records what they play. scene() assembles the objects and wires the controller to them by
 * path, so a name changed in one place must change in the other. registerBuild() registers that
 * scene under three names beside a launch scene and a studio; open(), nextFromBraids() and
 * carryIn() each register the build, load a starting scene, arm the interstitial marker and only
 * then move on. Sounds and particle effects come back through listeners that relaunch() installs
 * and the destructor removes.
 */
#include "dressup/support/dressup_fixture.h"

#include <atomic>

#include <unistd.h>

#include "engine/draw/particles.h"
#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "engine/ui/ui.h"
#include "game/services/ads/analytics_manager.h"
#include "game/shell/scene_flow.h"
#include "game/studio/making_manager.h"
#include "platform/events.h"

namespace dresstest {

// The index is shared: entry q belongs to "Tab" q and "Panel" q, and q is the argument of
// MainGrids_Click. The list name serves twice, as the controller's field and inside the picture
// names. Entry 3, the wigs, is special, since its list holds scene objects instead of pictures.
// "Lens1" and "Lips" are objects of the scene, not children of a character.
const Category kCategories[9] = {
    {"BlushBtns", "BlushOns", "Blush"},        {"CrownBtns", "CrownS", "Crown"},
    {"DressBtns", "Dress_S", "Dress"},         {"WigsBtns", "AllHairs", ""},
    {"EaringsBtns", "Earing_S", "EarRing"},    {"EyeShadowBtns", "EyeShadow_S", "Eyes/Shadow"},
    {"LensBtns", "Lens_S", "Lens1"},           {"LipsBtns", "Lips_S", "Lips"},
    {"NecklaceBtns", "Necklace_S", "Neckless"}};
const char* const kLockName = "DU_Fixture_Blush3";

namespace {

// "enabled" is written only to switch the drawing off; "active" is separate and hides the whole
// object with its children.
json sprite(const std::string& name, const std::string& picture, bool drawn = true,
            json children = json::array(), bool active = true) {
    json s = {{"type", "Sprite"}, {"sprite", picture}};
    if (!drawn) s["enabled"] = false;
    return {{"name", name}, {"active", active}, {"components", {s}}, {"children", children}};
}

// The UiRect always comes first and the given components follow it, so callers pass only what goes
// on top of position and size.
json ui(const std::string& name, json at, json size, json components = json::array(),
        json children = json::array(), bool active = true) {
    json list = json::array({{{"type", "UiRect"}, {"anchoredPosition", at}, {"size", size}}});
    for (auto& c : components)
        list.push_back(c);
    return {{"name", name}, {"active", active}, {"components", list}, {"children", children}};
}

// The argument is left out only for null. A 0 is not null in JSON, so tab 0 and item 0 still send
// their index.
json binding(const std::string& method, json arg = nullptr) {
    json b = {{"target", "Controller"}, {"component", "DressUpObj"}, {"method", method}};
    if (!arg.is_null()) b["arg"] = arg;
    return b;
}

json button(json bindings, bool interactable = true) {
    return {{"type", "Button"}, {"onClick", bindings}, {"interactable", interactable}};
}

json image() { return {{"type", "Image"}}; }

// The first category with i = 1 gives "fx/BlushOns_1", the name the tests expect on the character
// after BlushBtns(1).
std::string itemPicture(const Category& c, int i) {
    return std::string("fx/") + c.list + "_" + std::to_string(i);
}

} // namespace

// A front view: parts as its direct children, in the studio's order (crown child 2,
// necklace child 4), each drawn off until an item is put on.
json character(const std::string& name, const std::string& tint, const Options& o, bool active) {
    // "Whites" takes index 0 so that "Shadow" becomes child 1, where the eye shadow is expected;
    // with eyeShadow off, "Eyes" has a single child.
    json eyes = json::array({sprite("Whites", "fx/eye_whites")});
    if (o.eyeShadow) eyes.push_back(sprite("Shadow", "fx/no_shadow"));
    // Positions matter here: Hair 0, Face 1, Crown 2, NoseRing 3, Neckless 4. The optional "Blush"
    // is added after these five, so leaving it out does not shift the crown or the necklace.
    json parts = json::array({sprite("Hair", "fx/hair_" + tint), sprite("Face", "fx/face_" + tint),
                              sprite("Crown", "", false), sprite("NoseRing", "", false),
                              sprite("Neckless", "", false)});
    if (o.blush) parts.push_back(sprite("Blush", "", false));
    parts.push_back(sprite("EarRing", "", false));
    parts.push_back(sprite("DefualtDress", "fx/default_dress_" + tint));
    parts.push_back(sprite("Dress", "", false));
    parts.push_back(sprite("Eyes", "", true, eyes));
    return {{"name", name}, {"active", active}, {"children", parts}};
}

json scene(const Options& o) {
    json objects = json::array();
    objects.push_back({{"name", "Main Camera"},
                       {"components", {{{"type", "Camera"}, {"orthographicSize", 4.8}}}}});

    // The scene's own characters, all hidden, and its shown default character.
    json own = json::array();
    // The name also goes into the tint, so "3" gets "fx/hair_own3" and the characters can be told
    // apart by picture.
    for (const auto& n : o.own)
        own.push_back(character(n, "own" + n, o, false));
    objects.push_back({{"name", "Characters"}, {"children", own}});
    if (o.defaultCharacter)
        objects.push_back({{"name", "Bride"}, {"children", {character("Front", "bride", o)}}});

    // The scene's lenses, lips and wigs fit every character.
    objects.push_back(sprite("Lens1", "fx/lens_plain"));
    objects.push_back(sprite("Lens2", "fx/lens_plain"));
    objects.push_back(sprite("Lips", "fx/lips_plain"));
    json wigs = json::array(), wigPaths = json::array();
    // At most one wig is active, the one whose index equals wigAtStart; the default -1 matches
    // none. The paths are gathered in the same order, so AllHairs[i] is "Wig" i.
    for (int i = 0; i < kItems; ++i) {
        wigs.push_back(sprite("Wig" + std::to_string(i), "fx/wig_" + std::to_string(i), true,
                              json::array(), i == o.wigAtStart));
        wigPaths.push_back("Wigs/Wig" + std::to_string(i));
    }
    objects.push_back({{"name", "Wigs"}, {"children", wigs}});
    if (o.bursts)
        for (int i = 1; i <= 3; ++i)
            objects.push_back({{"name", "abc" + std::to_string(i)},
                               {"components", {{{"type", "Particles"}, {"burst", 20}}}}});

    // The UI: tabs with the Next button along the bottom, the panels above them.
    json tabs = json::array();
    // Tabs are 56 wide and 60 apart, so x runs from -240 for tab 0 to 240 for tab 8 without
    // overlap.
    for (int q = 0; q < 9; ++q)
        tabs.push_back(ui("Tab" + std::to_string(q), {-240 + 60 * q, 0}, {56, 56},
                          {image(), button({binding("MainGrids_Click", q)})}));
    tabs.push_back(ui("Next", {220, 200}, {90, 90}, {image(), button({binding("LoadFinalScene")})},
                      json::array()));
    // tabs.back() is "Next" only while this stands directly after its push_back. The scale of 0
    // keeps the button invisible until the controller grows it.
    tabs.back()["scale"] = {0, 0, 0};
    json panels = json::array(), panelPaths = json::array();
    json dress = {{"type", "DressUpObj"}};
    for (int q = 0; q < 9; ++q) {
        const Category& c = kCategories[q];
        json items = json::array(), pictures = json::array();
        for (int i = 0; i < kItems; ++i) {
            json children = json::array();
            // Just one item, index 3 of panel 0, is locked. Its own button is not interactable,
            // and an overlay of the same size is its child.
            const bool locked = q == 0 && i == kLockedItem;
            // One tap on the overlay calls both methods in this order: the price, 50, then the
            // overlay's own object, "Canvas/Panel0/3/DU_Fixture_Blush3". That path must match the
            // nesting built here and the one given in On_Coins_Lock.
            if (locked)
                children.push_back(
                    ui(kLockName, {0, 0}, {90, 90},
                       {image(),
                        button({binding("CoinsLockBtn_Click", kLockPrice),
                                binding("GetName_Click",
                                        {{"object", std::string("Canvas/Panel0/") +
                                                        std::to_string(i) + "/" + kLockName}})})}));
            items.push_back(ui(std::to_string(i), {-200 + 100 * i, 0}, {90, 90},
                               {image(), button({binding(c.operation, i)}, !locked)}, children));
            pictures.push_back(itemPicture(c, i));
        }
        // Only panel 0 starts active, so a test must switch tabs before it can tap an item of
        // another panel.
        panels.push_back(ui("Panel" + std::to_string(q), {0, -330}, {520, 100}, {}, items, q == 0));
        panelPaths.push_back("Canvas/Panel" + std::to_string(q));
        // The wigs are skipped because AllHairs takes the paths of the wig objects further down,
        // not pictures.
        if (q != 3) dress[c.list] = pictures;
    }
    json ui_ = json::array({ui("mainGrid", {0, -430}, {540, 60}, {}, tabs)});
    for (auto& p : panels)
        ui_.push_back(p);
    // The backdrop, the popups, "AdCaller" and "Loading" are all built inactive, so a test that
    // finds one active knows the controller showed it.
    ui_.push_back(ui("Backdrop", {0, 0}, {540, 960}, {image()}, json::array(), false));
    ui_.push_back(
        ui("Confirm", {0, 0}, {300, 200}, {image()},
           {ui("Price", {0, 50}, {200, 50}, {{{"type", "Text"}}}),
            ui("Yes", {0, -50}, {120, 60}, {image(), button({binding("Unlock_Procedure_Coins")})})},
           false));
    ui_.push_back(ui("NeedCoins", {0, 0}, {300, 200}, {image()}, json::array(), false));
    ui_.push_back(
        ui("FinalPopup", {0, 0}, {400, 300}, {image()},
           {ui("Again", {-100, -80}, {120, 80}, {image(), button({binding("LoadSelection")})}),
            ui("Home", {100, -80}, {120, 80}, {image(), button({binding("LoadMain")})})},
           false));
    ui_.push_back(ui("AdCaller", {0, 0}, {540, 960}, {image()}, json::array(), false));
    ui_.push_back(ui("Loading", {0, 0}, {540, 960}, {image()}, json::array(), false));
    objects.push_back({{"name", "Canvas"},
                       {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
                       {"children", ui_}});

    // References are given as object paths from the scene root, so each must repeat the names and
    // nesting used above.
    dress["loadingPanel"] = "Canvas/Loading";
    dress["AllGrids"] = panelPaths;
    dress["mainGrid"] = "Canvas/mainGrid";
    dress["AllHairs"] = wigPaths;
    dress["Lens1"] = "Lens1";
    dress["Lens2"] = "Lens2";
    dress["Lips"] = "Lips";
    dress["Nextbtn"] = "Canvas/mainGrid/Next";
    dress["finalPopup"] = "Canvas/FinalPopup";
    dress["characterParent"] = "Characters";
    dress["On_Coins_Lock"] = {std::string("Canvas/Panel0/") + std::to_string(kLockedItem) + "/" +
                              kLockName};
    dress["MainPanel"] = "Canvas/Backdrop";
    dress["OnCoinUnlock_Pop"] = "Canvas/Confirm";
    dress["GetCoinVideo_Popup"] = "Canvas/NeedCoins";
    dress["PopUp_coinText"] = "Canvas/Confirm/Price";
    dress["adCallerObj"] = "Canvas/AdCaller";
    // The push copies the JSON, so every field of dress must be set before this line. The name
    // must stay "Controller", since binding() targets it and dressUp() looks it up.
    objects.push_back({{"name", "Controller"}, {"components", {dress}}});

    if (o.clickSounds) {
        // Converting the vector gives a JSON array for any length, including none.
        json clicks = o.clicks;
        objects.push_back(
            {{"name", "Sounds"},
             {"components",
              {{{"type", "SoundSource"}},
               {{"type", "SoundManagerObj"}, {"A_Source", "Sounds"}, {"Clicks", clicks}}}}});
    }
    // The object names "Sounds" and "Cheer" are what clicks() and cheers() filter the recorded
    // clips by.
    if (o.cheer)
        objects.push_back({{"name", "Cheer"},
                           {"components",
                            {{{"type", "SoundSource"}},
                             {{"type", "SoundManager_Own"},
                              {"clickSound", {"click_1"}},
                              {"celebrationSounds", {"cheer_1", "cheer_2"}}}}}});
    return {{"objects", objects}};
}

// ---- the fixture -------------------------------------------------------------------------

DressUpTest::DressUpTest() {
    // The process id and the counter keep test processes running side by side, and fixtures within
    // one process, out of each other's saved data. A folder left under the same name is deleted
    // first.
    static std::atomic<int> runs{0};
    dataDir_ = std::filesystem::temp_directory_path() /
               ("dressup_test_" + std::to_string(::getpid()) + "_" + std::to_string(runs++));
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    relaunch();
}

// The sound listener captures this, so the listeners go before the engine and before the members
// die. The two statics outlive a fixture and would otherwise carry a character or the flag into
// the next test.
DressUpTest::~DressUpTest() {
    engine::sound::setListener(nullptr);
    engine::draw::setParticlesListener(nullptr);
    engine_.reset();
    game::DressUpObj::_enableCharacter = false;
    game::MakingManager::carriedCharacter.reset();
    std::filesystem::remove_all(dataDir_);
}

// Prefs survive because dataDir_ stays the same, while the statics are cleared by hand, as a new
// process would start with them. The old engine is destroyed before its successor is built, and
// the recorded sounds start empty. References from dressUp() or at() do not outlive this call.
void DressUpTest::relaunch() {
    restart();
    engine_.reset();
    game::DressUpObj::_enableCharacter = false;
    game::MakingManager::carriedCharacter.reset();
    engine::Engine::Config config;
    config.contentDir = std::string(SALON_SOURCE_DIR) + "/content";
    config.dataDir = dataDir_.string();
    config.seed = 7;
    engine_ = std::make_unique<engine::Engine>(config);
    sounds_.clear();
    engine::sound::setListener(
        [this](const engine::sound::Notice& n) { sounds_.emplace_back(n.source, n.clip); });
    // Effects are passed on as "particles" events, which bursts() reads back.
    engine::draw::setParticlesListener([](const std::string& source, const char* mode) {
        platform::events::emit("particles", {{"source", source}, {"mode", mode}});
    });
}

// The engine goes first, so that it no longer holds the folder when its files are deleted.
void DressUpTest::freshInstall() {
    engine_.reset();
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    relaunch();
}

// Registers scenes without loading any. The three dress-up names share one file, and the scenes
// that the dress-up scene can leave for are empty, enough for a load to succeed.
void DressUpTest::registerBuild(const Options& o) {
    const json empty = {{"objects", json::array()}};
    const json file = scene(o);
    // The braiding's Next button stands in the launch scene.
    const json cover = {{"name", "Cover"}, {"active", false}};
    const json braids = {{"name", "Braids"},
                         {"components", {{{"type", "HomeBtnObj"}, {"loadingPanel", "Cover"}}}}};
    const json launch = adtest::sceneWith({adtest::managerObject(), braids, cover});
    // The studio: her front views under the root the manager carries, and the manager,
    // hidden, for its exit to the dress-up scene.
    const json carried = {
        {"name", "Carried"},
        {"children", {character("Front3", "carried", o), character("Front1", "other", o, false)}}};
    // The manager is inactive; carryIn() calls its MakeUpScene() directly.
    const json making = {{"name", "Making"},
                         {"active", false},
                         {"components",
                          {{{"type", "MakingManager"},
                            {"_char_vorla", "Stand/Carried"},
                            {"loadingPanel", "Cover"}}}}};
    json studio = adtest::sceneWith(
        {{{"name", "Stand"}, {"position", {0, 1}}, {"children", {carried}}}, making, cover});
    // carryIn() starts in "Studio" and never loads "Launch", so the studio needs an ad manager of
    // its own.
    if (o.ads) studio["objects"].push_back(adtest::managerObject());
    const std::vector<std::pair<std::string, json>> build = {
        {"Launch", o.ads ? launch : adtest::sceneWith({braids, cover})},
        {"Studio", studio},
        {"MakeUp&DressUp", file},
        {"DressUp", file},
        {"4.DressUp", file},
        {"CharacterSelection_vorla", empty},
        {"menu", empty},
        {"Elsewhere", empty}};
    std::vector<std::string> names;
    for (auto& [name, f] : build) {
        eng().scenes().registerScene(name, f);
        names.push_back(name);
    }
    eng().scenes().setCatalogue(names);
}

void DressUpTest::registerLaunchOnly(const Options& o) {
    registerBuild(o);
    eng().scenes().loadNow("Launch");
    frames(1);
}

// The order counts: the launch scene must run first so that its ad manager exists when
// readyForInterstitial() looks for it, and the marker must be set before the load that may ask for
// an ad. Of the two frames, the first makes the switch and the second is the new scene's first.
void DressUpTest::open(const std::string& name, const Options& o) {
    registerLaunchOnly(o);
    readyForInterstitial();
    eng().scenes().load(name);
    frames(2);
}

void DressUpTest::nextFromBraids(const Options& o) {
    registerLaunchOnly(o);
    readyForInterstitial();
    at("Braids").getComponent<game::HomeBtnObj>()->NextBtnClick();
    frames(2);
}

// The studio gets a frame before its exit is called, so its objects are running when the character
// is carried off.
void DressUpTest::carryIn(const Options& o) {
    registerBuild(o);
    eng().scenes().loadNow("Studio");
    frames(1);
    readyForInterstitial();
    at("Making").getComponent<game::MakingManager>()->MakeUpScene();
    frames(2);
}

game::DressUpObj& DressUpTest::dressUp() {
    auto* d = at("Controller").getComponent<game::DressUpObj>();
    if (!d) throw std::runtime_error("no DressUpObj");
    return *d;
}

engine::GameObject& DressUpTest::at(const std::string& path) {
    auto* o = eng().find(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
}

// The path only supplies a point, taken once before the press. Whatever lies there receives the
// tap, so a popup covering the object would get it instead.
void DressUpTest::tap(const std::string& path) {
    auto centre = engine::ui::screenCenter(at(path));
    if (!centre) throw std::runtime_error(path + " is not on a canvas");
    auto& in = eng().system<engine::input::Input>();
    in.pointerDown(*centre);
    frames(1);
    in.pointerUp(*centre);
    frames(1);
}

std::vector<std::string> DressUpTest::clicks() const {
    std::vector<std::string> out;
    for (auto& [source, clip] : sounds_)
        if (source == "Sounds") out.push_back(clip);
    return out;
}

std::vector<std::string> DressUpTest::cheers() const {
    std::vector<std::string> out;
    for (auto& [source, clip] : sounds_)
        if (source == "Cheer") out.push_back(clip);
    return out;
}

std::vector<std::string> DressUpTest::bursts() const {
    std::vector<std::string> out;
    // Other modes, such as a stop, are dropped, so an effect started twice appears twice.
    for (auto& e : events("particles"))
        if (e["mode"] == "play") out.push_back(e["source"]);
    return out;
}

// With Options::ads off there is no manager, and only the marker is set.
void DressUpTest::readyForInterstitial() {
    if (auto* ads = game::AdsManager::Instance()) ads->InterstitialTimer = -1;
    game::AnalyticsManager::PlacementName = {"(not asked)"};
}

bool DressUpTest::interstitialAsked() const {
    // The marker is not empty, so an empty placement means that a request overwrote it. Without
    // readyForInterstitial() beforehand, a placement that was empty already would count as asked.
    return game::AnalyticsManager::PlacementName.empty();
}

} // namespace dresstest
