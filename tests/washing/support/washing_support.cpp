/*
 * Builds a small washing scene as JSON and runs it in a real engine for the tests. Options decide
 * what the scene holds; the needed counts decide how long its target lists are, and the same
 * position formula places the targets and steers the drags over them. A test loads a scene, then
 * drives it with pointer calls in world units and reads back the log, sounds and particle events.
 * Game statics outlive an engine, so restart clears them before it makes a new one. The sound and
 * particle listeners hold a pointer to the fixture and must be removed before it goes.
 */
#include "washing/support/washing_support.h"

#include <algorithm>
#include <atomic>

#include <unistd.h>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/draw/animation.h"
#include "engine/draw/camera.h"
#include "engine/draw/particles.h"
#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "game/services/ads/ads_remote_settings.h"
#include "game/services/ads/analytics_manager.h"
#include "game/services/ads/thread_dispatcher.h"
#include "game/washing/hair_washing.h"
#include "game/washing/needed_counts.h"
#include "game/washing/wash_tools.h"
#include "platform/events.h"
#include "platform/platform.h"

namespace washtest {

using engine::Vec2;
using game::washing::neededContacts;
using game::washing::Stage;

namespace {

// Indexed by the TargetList value, so the order has to follow that enum. The names serve both the
// scene's folders and the paths that point into them.
const char* kFolder[] = {"Oil", "Drops", "Bubbles", "Water", "Lice"};
// Same index order as kFolder.
const char* kTag[] = {"Oil", "shampoDrop", "ShampoBubble", "waterDrop", "Untagged"};

json vec(Vec2 v) { return json::array({v.x, v.y}); }

// Where the characters stand; their targets are children, laid out in world terms.
constexpr Vec2 kCharacterAt{0, 0.9f};

// Makes one target as a child of its character. The character's own place is subtracted because
// child positions are local: index 0 belongs at (-1.08, 2.6) in the world, so it is written as
// (-1.08, 1.7).
json targetObject(TargetList list, int index) {
    const int l = static_cast<int>(list);
    json components = json::array();
    if (list == TargetList::OilMask)
        components.push_back({{"type", "SpriteMask"}, {"sprite", "washing/oil_spot"}});
    else
        components.push_back({{"type", "Sprite"}, {"sprite", "washing/foam_bubble"}, {"order", 3}});
    // The small radius keeps contacts countable. A tool's box reaches 0.1 from its centre and the
    // target 0.05, while neighbours are at least 0.22 apart, so a tool centred on one target
    // doesn't touch the next.
    components.push_back(
        {{"type", "CircleCollider"}, {"radius", 0.05}, {"isTrigger", true}, {"enabled", true}});
    // The controller named here is registered in restart, so it exists before a scene can be
    // loaded. The animation waits to be played instead of running as soon as the drop is enabled.
    if (list == TargetList::ShampoDrops)
        components.push_back(
            {{"type", "Animation"}, {"controller", "test_drop_pop"}, {"playOnEnable", false}});
    return {{"name", std::string(kFolder[l]) + std::to_string(index)},
            {"tag", kTag[l]},
            {"position", vec(targetPosition(list, index) - kCharacterAt)},
            {"components", components}};
}

// Starts inactive and at zero scale, with a switched-off tween that grows it to full size. Indices
// 0 to 4 run from x -0.6 to 0.6; higher ones carry on to the right.
json headLouse(int index) {
    return {{"name", "Lice" + std::to_string(index)},
            {"active", false},
            {"position", {-0.6 + 0.3 * index, 1.8}},
            {"scale", {0, 0, 1}},
            {"components",
             {{{"type", "Sprite"}, {"sprite", "washing/louse"}, {"order", 4}},
              {{"type", "TweenScaleHelper"},
               {"enabled", false},
               {"EndPoint", {1, 1, 1}},
               {"time", 0.3}}}}};
}

// Must spell the same nesting that scene builds, for example Characters/Char3/Oil/Oil0 for the
// first oil spot of character 3.
std::string path(int character, TargetList list, int index) {
    const int l = static_cast<int>(list);
    return "Characters/Char" + std::to_string(character) + "/" + kFolder[l] + "/" + kFolder[l] +
           std::to_string(index);
}

// Switched off at first, so a tool stays off to the side until its turn. The slide takes one
// second, which is why the tests wait 1.1 s for a tool to arrive.
json slideIn() {
    return {{"type", "TweenMoveHelper"},
            {"enabled", false},
            {"EndPoint", {0, -2.2, 0}},
            {"time", 1},
            {"EaseType", 24}};
}

// Gives each tool the same sprite, small trigger box and body, then appends the parts of its own.
// The sprite is the same picture for each tool, so don't judge a tool by its looks here.
json tool(const std::string& name, Vec2 at, json components, json children = json::array()) {
    json c = {{{"type", "Sprite"}, {"sprite", "washing/sponge"}, {"order", 5}},
              {{"type", "BoxCollider"}, {"size", {0.2, 0.2}}, {"isTrigger", true}},
              {{"type", "Body"}}};
    for (auto& x : components)
        c.push_back(x);
    return {{"name", name}, {"position", vec(at)}, {"components", c}, {"children", children}};
}

} // namespace

// The list plays no part, so equal indices of different lists share one point. Index 39 is column
// 9 of row 3, which gives x -1.08 + 2.16 = 1.08 and y 2.6 - 0.66 = 1.94.
Vec2 targetPosition(TargetList, int index) {
    // Ten to a row over the hair, 0.24 apart across and 0.22 down.
    return {-1.08f + 0.24f * float(index % 10), 2.6f - 0.22f * float(index / 10)};
}

// The shortest list that still lets each stage using it finish. Where two stages share a list the
// larger count wins: character 1 needs 62 bubbles for the sponge and 67 for the shower, so 67 are
// made. A character without targets of its own gets none.
int enoughFor(int character, TargetList list) {
    if (!game::washing::hasOwnTargets(character)) return 0;
    switch (list) {
    case TargetList::OilMask:
        return neededContacts(Stage::Oil, character);
    case TargetList::ShampoDrops:
        // The plain and the pump bottle work on the same drops, so one list has to suffice for
        // either.
        return std::max(neededContacts(Stage::Shampoo, character),
                        neededContacts(Stage::ShampooVorla, character));
    case TargetList::shampoBubbles:
        return std::max(neededContacts(Stage::Sponge, character),
                        neededContacts(Stage::Shower, character));
    case TargetList::waterDrops:
        return neededContacts(Stage::Towel, character);
    // Lice are not counted contacts; their number comes from the options.
    case TargetList::lices:
        break;
    }
    return 0;
}

// Assembles the whole scene in memory. Objects refer to each other by path, so a renamed object
// must be renamed in the strings that mention it as well.
json scene(const Options& o) {
    json objects = json::array();
    objects.push_back({{"name", "Main Camera"},
                       {"components", {{{"type", "Camera"}, {"orthographicSize", 4.8}}}}});

    // The hub and its lists.
    json refs = {{"type", "References"},
                 {"handIndicator", "Canvas/Hand"},
                 {"progressBar", "Canvas/ProgressBar"},
                 {"fillBar", "Canvas/ProgressBar/Fill"},
                 {"insectCounter", "Canvas/InsectCounter"},
                 {"insectAmountText", "Canvas/InsectCounter/Text"},
                 {"mainItems", {"Dropper", "Bottle", nullptr}},
                 {"appreciation_sounds", {"praise_great", "praise_wow"}},
                 {"vo_killGerms", "vo_kill_lice"},
                 {"AdLoading", "Canvas/AdLoading"}};
    json characters = json::array();
    // All seven characters get their lists, whichever one is being played, because the hub has a
    // field per character and list.
    for (int c = 1; c <= 7; ++c) {
        json folders = json::array();
        for (TargetList list : kCountedLists) {
            // A count given by the test wins by being present, not by its value, so an explicit 0
            // makes an empty list.
            auto it = o.counts.find({c, list});
            const int n = it != o.counts.end() ? it->second : enoughFor(c, list);
            json entries = json::array(), paths = json::array();
            for (int i = 0; i < n; ++i) {
                // The object and its path are added side by side, so entry i of the hub's list is
                // target i of the folder.
                entries.push_back(targetObject(list, i));
                paths.push_back(path(c, list, i));
            }
            folders.push_back({{"name", kFolder[static_cast<int>(list)]}, {"children", entries}});
            refs[game::References::listName(list, c)] = paths;
        }
        json lice = json::array(), licePaths = json::array();
        for (int i = 0; i < o.headLice; ++i) {
            lice.push_back(headLouse(i));
            licePaths.push_back(path(c, TargetList::lices, i));
        }
        folders.push_back({{"name", "Lice"}, {"children", lice}});
        folders.push_back(
            {{"name", "OilyLayer"},
             {"components", {{{"type", "Sprite"}, {"sprite", "washing/oily_layer"}}}}});
        refs["lices" + std::to_string(c)] = licePaths;
        refs["oilyLayer" + std::to_string(c)] =
            "Characters/Char" + std::to_string(c) + "/OilyLayer";
        // With o.characters set, a HairWashing component is in the scene and the characters all
        // start active. Without it nothing here would choose between them, so just the played one
        // is active.
        characters.push_back(
            {{"name", "Char" + std::to_string(c)},
             {"active", o.characters ? true : c == o.character},
             {"position", {0, 0.9}},
             {"components",
              {{{"type", "Sprite"}, {"sprite", "characters/char" + std::to_string(c) + "_back"}}}},
             {"children", folders}});
    }
    // The hub is added after the loop because refs is copied here; paths put into it later would
    // not reach the scene.
    objects.push_back({{"name", "Hub"}, {"components", {refs, {{"type", "SoundSource"}}}}});
    objects.push_back({{"name", "Characters"}, {"children", characters}});

    // The UI.
    // Laid out on the 540 x 960 canvas: the bars at the top, buttons off the lice board.
    const std::map<std::string, Vec2> placed = {{"ProgressBar", {0, 420}},
                                                {"InsectCounter", {0, 420}},
                                                {"Hand", {0, -150}},
                                                {"SkipBtn", {200, 420}},
                                                {"MakingBtn", {0, -700}}};
    // Each UI object gets its UiRect first. Names missing from the placed map keep the default
    // position.
    auto uiObject = [&placed](const std::string& name, bool active, json components,
                              json children = json::array()) {
        json rect = {{"type", "UiRect"}};
        if (auto it = placed.find(name); it != placed.end())
            rect["anchoredPosition"] = vec(it->second);
        json c = {rect};
        for (auto& x : components)
            c.push_back(x);
        return json{{"name", name}, {"active", active}, {"components", c}, {"children", children}};
    };
    // The bars and the hand have raycastTarget off so that they don't catch presses meant for the
    // tools. The making button starts at y -700, below the 960-unit canvas, and its tween brings
    // it up to -300.
    json ui = json::array(
        {uiObject("ProgressBar", false,
                  {{{"type", "Image"}, {"sprite", "shared/bar_frame"}, {"raycastTarget", false}}},
                  {uiObject("Fill", true,
                            {{{"type", "Image"},
                              {"sprite", "shared/bar_fill"},
                              {"fillMethod", 1},
                              {"raycastTarget", false}}})}),
         uiObject("InsectCounter", false, {{{"type", "Image"}, {"raycastTarget", false}}},
                  {uiObject("Text", true, {{{"type", "Text"}}})}),
         uiObject("Hand", true,
                  {{{"type", "Image"}, {"sprite", "shared/hand"}, {"raycastTarget", false}}}),
         uiObject("AdLoading", false, {{{"type", "Image"}}}),
         uiObject("Loading", false, {{{"type", "Image"}}}),
         uiObject("SkipBtn", false,
                  {{{"type", "Image"}},
                   {{"type", "Button"},
                    {"onClick",
                     {{{"target", "Washing"},
                       {"component", "HairWashing"},
                       {"method", "SkipBtnClicked"}}}}}}),
         uiObject("SkipPanel", false, {{{"type", "Image"}}}),
         uiObject(
             "MakingBtn", true,
             {{{"type", "Image"}},
              {{"type", "Button"},
               {"onClick",
                {{{"target", "Washing"}, {"component", "HairWashing"}, {"method", "ToMaking"}}}}},
              {{"type", "TweenMoveHelper"},
               {"enabled", false},
               {"EndPoint", {0, -300, 0}},
               {"islocal", true},
               {"time", 1}}})});
    objects.push_back({{"name", "Canvas"},
                       {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
                       {"children", ui}});

    // Both buttons call methods on the Washing object, so a test that clicks them needs this
    // option.
    if (o.characters) {
        json list = json::array();
        for (int c = 1; c <= 7; ++c)
            list.push_back("Characters/Char" + std::to_string(c));
        objects.push_back({{"name", "Washing"},
                           {"components",
                            {{{"type", "HairWashing"},
                              {"characters", list},
                              {"skipBtn", "Canvas/SkipBtn"},
                              {"skipPanel", "Canvas/SkipPanel"},
                              {"loadingPanel", "Canvas/Loading"}}}}});
    }

    // The tools: the dropper at home, the others off to the right until they slide in.
    const Vec2 home{0, -2.2f}, off{4.5f, -2.2f};
    // The tools form a chain, each naming its follower: Dropper, Bottle, Sponge, Shower, Towel,
    // Comb. The dropper has no slide because it already stands at home.
    objects.push_back(tool("Dropper", home,
                           {{{"type", "Drag"}, {"shampo", "Bottle"}},
                            {{"type", "OilBottle"}},
                            {{"type", "SoundSource"}, {"clip", "oil_drip"}}}));
    // Either kind is called Bottle, so the dropper's link and the test paths hold for both. The
    // field naming the next tool differs: sponge on the pump, shampo on the plain one.
    if (o.pumpBottle)
        objects.push_back(tool("Bottle", off,
                               {{{"type", "ShampooDrag_vorla"}, {"sponge", "Sponge"}},
                                {{"type", "Shampoo_Vorla"}},
                                {{"type", "SoundSource"}, {"clip", "shampoo_squish"}},
                                slideIn()}));
    else
        objects.push_back(tool("Bottle", off,
                               {{{"type", "ShampoDrag"}, {"shampo", "Sponge"}},
                                {{"type", "ShampoBottle"}},
                                slideIn()}));
    objects.push_back(tool("Sponge", off,
                           {{{"type", "spongeDrage"}, {"shampo", "Shower"}},
                            {{"type", "sponge"}},
                            {{"type", "SoundSource"}, {"clip", "sponge_foam"}},
                            slideIn()}));
    // The water is an inactive child with a sound source of its own, apart from the one on the
    // tool.
    objects.push_back(
        tool("Shower", off,
             {{{"type", "showerDrag"}, {"shampo", "Towel"}},
              {{"type", "shower"}},
              {{"type", "SoundSource"}, {"clip", "vo_shower"}},
              slideIn()},
             {{{"name", "Water"},
               {"active", false},
               {"components", {{{"type", "SoundSource"}, {"clip", "shower_water"}}}}}}));
    json towelLice = json::array();
    // The index wraps when the towel lists more lice than the board holds: with 5 on the board,
    // entry 7 points to Louse2. An empty board would mean a division by zero, so index 0 stands
    // in, and the towel below then gets an empty list instead of these paths.
    for (int i = 0; i < o.towelLice; ++i)
        towelLice.push_back("Board/Lice/Louse" + std::to_string(o.boardLice ? i % o.boardLice : 0));
    objects.push_back(tool("Towel", off,
                           {{{"type", "TowelDrag"},
                             {"shampo", "Comb"},
                             {"Lices", o.boardLice ? towelLice : json::array()},
                             {"liceCollider", "combCollider"}},
                            {{"type", "towel"}},
                            {{"type", "SoundSource"}, {"clip", "towel_rub"}},
                            slideIn()}));
    objects.push_back(tool("Comb", off,
                           {{{"type", "Combdrag"},
                             {"LaceBoard", "Board"},
                             {"liceParent", "Board/Lice"},
                             {"makingBtn", "Canvas/MakingBtn"}},
                            slideIn()}));
    // The comb's goal starts switched off and is expected to be on by the time the comb slides in.
    objects.push_back({{"name", "combCollider"},
                       {"tag", "comb"},
                       {"position", {0, 0.2}},
                       {"components",
                        {{{"type", "BoxCollider"},
                          {"size", {0.6, 0.4}},
                          {"isTrigger", true},
                          {"enabled", false}}}}});

    // The lice board, collapsed, with its crawling lice and walls.
    json lice = json::array();
    // Five lice to a row, 0.8 apart: index 7 is column 2 of row 1, at (0, -0.8) on the board. Up
    // to 25 fit; a sixth row would start at y 2.4, inside the top wall.
    for (int i = 0; i < o.boardLice; ++i)
        lice.push_back({{"name", "Louse" + std::to_string(i)},
                        {"position", {-1.6 + 0.8 * (i % 5), -1.6 + 0.8 * (i / 5)}},
                        {"components",
                         {{{"type", "Sprite"}, {"sprite", "washing/louse_big"}, {"order", 12}},
                          {{"type", "CircleCollider"}, {"radius", 0.2}},
                          {{"type", "Body"}},
                          {{"type", "SoundSource"}, {"clip", "louse_squash"}},
                          {{"type", "MicrosMovement"},
                           {"moveSpeed", 0.5},
                           {"turnSpeed", 5},
                           {"germsKillSound", "."}},
                          {{"type", "TweenScaleHelper"},
                           {"enabled", false},
                           {"EndPoint", {0, 0, 1}},
                           {"time", 0.3}}}}});
    // The walls are 0.4 thick and centred 2.3 out, so the lice have 2.1 units to each side. Their
    // 4.6 length makes them overlap at the corners and leaves no gap.
    auto wall = [](const std::string& name, Vec2 at, Vec2 size) {
        return json{{"name", name},
                    {"position", vec(at)},
                    {"components", {{{"type", "BoxCollider"}, {"size", vec(size)}}}}};
    };
    // The board starts collapsed at zero scale, and its lice with it. Once open it sits 2 units
    // up, so a louse at (0, -0.8) on the board is at (0, 1.2) in the world.
    objects.push_back({{"name", "Board"},
                       {"position", {0, 2}},
                       {"scale", {0, 0, 1}},
                       {"components",
                        {{{"type", "Sprite"}, {"sprite", "washing/lice_board"}, {"order", 10}},
                         {{"type", "TweenScaleHelper"},
                          {"enabled", false},
                          {"EndPoint", {1, 1, 1}},
                          {"time", 0.3}}}},
                       {"children",
                        {{{"name", "Lice"}, {"children", lice}},
                         wall("Top", {0, 2.3f}, {4.6f, 0.4f}),
                         wall("Bottom", {0, -2.3f}, {4.6f, 0.4f}),
                         wall("Left", {-2.3f, 0}, {0.4f, 4.6f}),
                         wall("Right", {2.3f, 0}, {0.4f, 4.6f})}}});

    if (o.shell) {
        objects.push_back(
            {{"name", "SoundManager"},
             {"components",
              {{{"type", "SoundManager_Own"}, {"complete", "SoundManager/Complete"}},
               {{"type", "SoundSource"}}}},
             {"children", {{{"name", "Complete"}, {"components", {{{"type", "Particles"}}}}}}}});
        objects.push_back({{"name", "Economy"}, {"components", {{{"type", "Economy"}}}}});
    }
    // One object carries the manager and its helpers, so the manager's references all point back
    // to that same object.
    if (o.ads)
        objects.push_back({{"name", "Ads"},
                           {"components",
                            {{{"type", "AdsManager"},
                              {"Admob", "Ads"},
                              {"Applovin", "Ads"},
                              {"InternetSpeed", "Ads"},
                              {"RemoteSettings", "Ads"},
                              {"InterstitialIDs", {"inter-0"}},
                              {"RewardedIDs", {"reward-0"}},
                              {"BannerIDs", {"banner-0"}}},
                             {{"type", "AdNetworkAdmob"}},
                             {{"type", "AdNetworkAppLovin"}},
                             {{"type", "InternetSpeedTest"}},
                             {{"type", "FetchAdsRemoteSettings"}}}}});
    return {{"objects", objects}};
}

// ---- the fixture -------------------------------------------------------------------------

WashingTest::WashingTest() { restart(); }

void WashingTest::restart() {
    // The old engine goes first, so that nothing it does while shutting down can write into the
    // logs and statics cleared below.
    engine_.reset();
    platform::reset();
    engine::log::setEcho(false);
    engine::log::clear();
    platform::events::clear();
    game::ThreadDispatcher::Clear();
    game::AdsRemoteSettings::Reset();
    game::AnalyticsManager::PlacementName.clear();
    engine::assets::setLookup(nullptr);
    // Left over from an earlier test, this flag would show the skip button on what should be a
    // first visit.
    game::HairWashing::_canSkip = false;
    game::Drag::interactable = false;
    // Process id and counter together keep the folders apart, both between test processes running
    // side by side and between restarts in one process. On the first call dataDir_ is still empty
    // and there is nothing to delete.
    static std::atomic<int> runs{0};
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_);
    dataDir_ = std::filesystem::temp_directory_path() /
               ("washing_test_" + std::to_string(::getpid()) + "_" + std::to_string(runs++));
    std::filesystem::create_directories(dataDir_);
    engine::Engine::Config config;
    config.contentDir = std::string(SALON_SOURCE_DIR) + "/content";
    config.dataDir = dataDir_.string();
    // A fixed seed, so that random draws made from it repeat from run to run.
    config.seed = 7;
    engine_ = std::make_unique<engine::Engine>(config);
    soundLog_.clear();
    particleLog_.clear();
    // A notice without a clip is kept as the word stop, so sounds() returns starts and stops in
    // one sequence.
    engine::sound::setListener([this](const engine::sound::Notice& n) {
        soundLog_.emplace_back(n.source, n.clip.empty() ? std::string("stop") : n.clip);
    });
    // Stored as source, space, mode; particlePlays compares against exactly this form.
    engine::draw::setParticlesListener([this](const std::string& source, const char* mode) {
        particleLog_.push_back(source + " " + mode);
    });
    // Stands for the drops' pop: the scale goes from 1.3 back to 1 in 0.2 s. The registration is
    // global and is undone in the destructor.
    engine::anim::registerController(
        "test_drop_pop",
        json::parse(R"({"default": "Pop", "clips": {"Pop": {"length": 0.2, "tracks": [
            {"path": "", "property": "scale", "keys": [[0, [1.3, 1.3, 1]], [0.2, [1, 1, 1]]]}]}}})"));
}

// The listeners are dropped before the engine, since sounds or particles stopping during its
// shutdown would otherwise call into a fixture being destroyed. The data folder goes last, when no
// engine is using it.
WashingTest::~WashingTest() {
    engine::sound::setListener(nullptr);
    engine::draw::setParticlesListener(nullptr);
    engine_.reset();
    platform::reset();
    game::ThreadDispatcher::Clear();
    engine::anim::clearRegistered();
    std::filesystem::remove_all(dataDir_);
}

void WashingTest::load(const Options& o) { load(o, scene(o)); }

// Takes any scene file; from the options it uses just the character and the hair. Both are stored
// before the scene loads, so components find them when they start.
void WashingTest::load(const Options& o, const json& file) {
    eng().prefs().setInt("CharacterNumber", o.character);
    eng().prefs().setInt("HairNumber", o.hair);
    std::vector<std::string> build = {"HairWashing", "HairMaking", "menu"};
    for (int i = 1; i <= 5; ++i)
        build.push_back("6.HairBraided" + std::to_string(i));
    // Starts at 1 to pass over the washing scene itself. The others are registered as empty
    // scenes, so that leaving for one of them works without its content.
    for (size_t i = 1; i < build.size(); ++i)
        eng().scenes().registerScene(build[i], json{{"objects", json::array()}});
    eng().scenes().registerScene("HairWashing", file);
    eng().scenes().setCatalogue(build);
    eng().scenes().loadNow("HairWashing");
    frames(1);
}

// Throws instead of returning null, so a mistyped path fails the test with the path in the
// message.
engine::GameObject& WashingTest::object(const std::string& p) {
    auto* o = eng().find(p);
    if (!o) throw std::runtime_error("no object at " + p);
    return *o;
}

game::References& WashingTest::hub() { return component<game::References>("Hub"); }

namespace {
// The result depends on the scene's camera, so a scene has to be loaded before the pointer is
// used.
engine::Vec2 screenOf(engine::Engine& e, Vec2 world) {
    return engine::worldToScreen(e, engine::Vec3(world));
}
} // namespace

// Sets the pointer but runs no frame; the caller steps the engine for the game to react. The same
// holds for moveTo and release.
void WashingTest::press(Vec2 world) {
    eng().system<engine::input::Input>().pointerDown(screenOf(eng(), world));
}
void WashingTest::moveTo(Vec2 world) {
    eng().system<engine::input::Input>().pointerMove(screenOf(eng(), world));
}
void WashingTest::release() {
    auto& in = eng().system<engine::input::Input>();
    // Lifts the pointer where it last was, so letting go adds no movement.
    in.pointerUp(in.pointerScreen());
}

void WashingTest::drag(const std::string& toolPath, const std::vector<Vec2>& points,
                       bool releaseAtEnd) {
    // Pressing at the tool's present position grabs it by its centre, so the points that follow
    // are where that centre is taken.
    press(object(toolPath).transform().position().xy());
    frames(1);
    for (Vec2 p : points) {
        moveTo(p);
        // Each point gets its own frame. Moving on without one would jump past the target before
        // the engine had looked for contacts.
        frames(1);
    }
    // With releaseAtEnd off the tool stays in hand, and a test can look at the state in mid-drag.
    if (releaseAtEnd) {
        release();
        frames(1);
    }
}

// The end index is left out: 39 to 40 gives one point, and equal bounds give none.
std::vector<Vec2> WashingTest::targets(TargetList list, int from, int to) {
    std::vector<Vec2> out;
    for (int i = from; i < to; ++i)
        out.push_back(targetPosition(list, i));
    return out;
}

void WashingTest::sweepAndReturn(const std::string& toolPath, TargetList list, int from, int to) {
    drag(toolPath, targets(list, from, to));
    // Covers the tool's way home. A caller that needs the next tool in place has to wait for its
    // slide as well.
    seconds(1.1f);
}

std::vector<std::string> WashingTest::contentErrors() const { return logLines("content error:"); }

// Plain substring match over the lines since the last restart, in the order they were logged.
std::vector<std::string> WashingTest::logLines(const std::string& containing) const {
    std::vector<std::string> out;
    for (const auto& l : engine::log::lines())
        if (l.find(containing) != std::string::npos) out.push_back(l);
    return out;
}

// Leaving the source empty returns the sounds of all sources.
std::vector<std::string> WashingTest::sounds(const std::string& source) const {
    std::vector<std::string> out;
    for (const auto& [s, clip] : soundLog_)
        if (source.empty() || s == source) out.push_back(clip);
    return out;
}

// Compares whole entries, so stops and sources whose path merely begins the same are not counted.
int WashingTest::particlePlays(const std::string& source) const {
    return static_cast<int>(std::count(particleLog_.begin(), particleLog_.end(), source + " play"));
}

} // namespace washtest
