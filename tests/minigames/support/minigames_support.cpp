/*
 * Builds the scenes of the two mini-games as JSON, loads them into an engine and offers calls to
 * press, step and inspect them. A scene builder turns a test's options into cards or sets with
 * their places, and addShell() adds the shared objects and writes their paths into the
 * controller's fields. The load calls register that JSON and load it; start() then runs the first
 * frame. restart() has to come before a load, as it does in the constructor, because it makes the
 * engine and registers the needle animation. Sounds, log lines and events count from the last
 * restart() or clearRecords().
 */
#include "minigames/support/minigames_support.h"

#include <unistd.h>

#include <atomic>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/animation.h"
#include "engine/draw/camera.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/sound/sound.h"
#include "game/minigames/cards_obj.h"
#include "game/minigames/diff_obj.h"
#include "game/shell/coins.h"
#include "game/shell/sound_managers.h"
#include "platform/events.h"
#include "platform/platform.h"

namespace mgtest {

namespace {

const char* kFaces[] = {"bow", "comb", "mirror", "crown", "flower", "lipstick", "star", "heart"};

json vec(engine::Vec3 v) { return json::array({v.x, v.y, v.z}); }

json named(const std::string& name, json components = json::array(),
           json children = json::array()) {
    json o = {{"name", name}};
    if (!components.empty()) o["components"] = components;
    if (!children.empty()) o["children"] = children;
    return o;
}

// Zero in x and y flattens the object without marking it inactive, so a test can watch scaleOf()
// leave 0.
json hidden(const std::string& name) {
    json o = named(name);
    o["scale"] = {0, 0, 1};
    return o;
}

// What the controllers share: the camera, the clock, needles, stars, buttons, the shell.
void addShell(json& objects, json& controller, const Shell& s, const char* type) {
    objects.push_back({{"name", "Main Camera"},
                       {"position", {0, 0, -10}},
                       {"components", {{{"type", "Camera"}, {"orthographicSize", 4.8}}}}});
    json canvas = named("Canvas", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}});
    canvas["children"] = json::array();
    canvas["children"].push_back(named(
        "Clock", {{{"type", "UiRect"}, {"size", {100, 50}}}, {{"type", "Text"}, {"text", "0"}}}));
    canvas["children"].push_back(named(
        "Coins", {{{"type", "UiRect"}, {"size", {100, 50}}}, {{"type", "Text"}, {"text", "0"}}}));
    // The button names the component by the type passed in, so the same shell calls Time_Incre on
    // CardsObj or on DiffObj.
    if (s.rebindButton)
        canvas["children"].push_back(named(
            "Rebind", {{{"type", "UiRect"}, {"anchoredPosition", {0, 400}}, {"size", {80, 80}}},
                       {{"type", "Image"}},
                       {{"type", "Button"},
                        {"onClick",
                         {{{"target", "Game"}, {"component", type}, {"method", "Time_Incre"}}}}}}));
    // push_back copies the JSON, so the canvas needs all its children before this line.
    objects.push_back(canvas);
    objects.push_back(
        named("Needles", json::array(),
              {named("N1", {{{"type", "Animation"}, {"controller", "test_needle"}}}),
               named("N2", {{{"type", "Animation"}, {"controller", "test_needle"}}})}));
    // Stars and buttons are in the scene whatever the flags say; the flags further down only
    // decide whether the controller gets a path to them.
    objects.push_back(named("End", json::array(),
                            {hidden("Star1"), hidden("Star2"), hidden("Star3"), hidden("NextBtn"),
                             hidden("ResetBtn")}));
    if (s.sounds)
        objects.push_back(named("Sound", {{{"type", "SoundSource"}},
                                          {{"type", "SoundManagerObj"},
                                           {"A_Source", "Sound"},
                                           {"Clicks", {"click_1", "click_2"}},
                                           {"CompletionSound", {"complete_1"}},
                                           {"CoinAd", "coin_add"},
                                           {"CoinSub", "coin_sub"}}}));
    if (s.coins) {
        objects.push_back(named("CoinBar", {{{"type", "CoinsHandlerObj"},
                                             {"CoinsText", "Canvas/Coins"},
                                             {"MainPanel", "Popups/Main"},
                                             {"NeedCoin_Popup", "Popups/Need"}}}));
        json popups = named("Popups");
        popups["children"] = {{{"name", "Main"}, {"active", false}},
                              {{"name", "Need"}, {"active", false}}};
        objects.push_back(popups);
    }
    // A flag that is off leaves the field out of the controller, which gives a test an unbound
    // reference. The reset flag is not read here: diffScene() handles it.
    if (s.clock) controller["ClockText"] = "Canvas/Clock";
    if (s.needle1) controller["Needle1"] = "Needles/N1";
    if (s.needle2) controller["Needle2"] = "Needles/N2";
    if (s.star1) controller["Star1"] = "End/Star1";
    if (s.star2) controller["Star2"] = "End/Star2";
    if (s.star3) controller["Star3"] = "End/Star3";
    if (s.next) controller["NextBtn"] = "End/NextBtn";
}

json places(int n) {
    json out = json::array();
    for (int i = 0; i < n; ++i)
        out.push_back({{"name", "Place" + std::to_string(i)}, {"position", vec(placePosition(i))}});
    return out;
}

} // namespace

// Pairs lie side by side: indexes 0 and 1 are both "bow", 14 and 15 both "heart". The 16 cards
// match the default number of places.
std::vector<std::string> standardDeck() {
    std::vector<std::string> deck;
    for (const char* f : kFaces) {
        deck.push_back(f);
        deck.push_back(f);
    }
    return deck;
}

// Four places to a row, 1.2 apart, from the top left. Place 5 is column 1, row 1: x = -1.8 + 1.2 =
// -0.6 and y = 1.8 - 1.2 = 0.6.
engine::Vec3 placePosition(int i) { return {-1.8f + 1.2f * (i % 4), 1.8f - 1.2f * (i / 4), 0}; }
// The step of 0.3 is less than the collider width of 1, so neighbours overlap until they are
// dealt. Item 15 stands at x = 2.1.
engine::Vec3 startPosition(int i) { return {-2.4f + 0.3f * i, -4.2f, 0}; }

// The bracket tells siblings of the same name apart: k counts the equal names before i. In the
// standard deck index 1 gives "bow[1]" and index 2 "comb[0]". i must lie inside names.
std::string cardPath(const std::vector<std::string>& names, int i) {
    int k = 0;
    for (int j = 0; j < i; ++j)
        if (names[static_cast<size_t>(j)] == names[static_cast<size_t>(i)]) ++k;
    return "Board/Cards/" + names[static_cast<size_t>(i)] + "[" + std::to_string(k) + "]";
}

// A negative right gives a set without an odd piece; otherwise it is an index and must be less
// than pieces.
std::vector<Piece> setOf(int pieces, int right) {
    std::vector<Piece> set(static_cast<size_t>(pieces));
    if (right >= 0) set[static_cast<size_t>(right)].right = true;
    return set;
}

DiffOptions::DiffOptions() : sets{setOf(6, 2), setOf(9, 5), setOf(12, 11)} {}

// Each pass adds a card and its path together, so All_Cards keeps the order of names, and noCover
// and noCollider use the same indexes.
json cardScene(const CardOptions& o) {
    json objects = json::array();
    json game = {{"type", "CardsObj"}};
    json cards = json::array(), list = json::array();
    for (size_t i = 0; i < o.names.size(); ++i) {
        const int n = static_cast<int>(i);
        json components = json::array();
        if (!o.noCollider.count(n))
            components.push_back({{"type", "BoxCollider"}, {"size", {1, 1}}});
        json card = {{"name", o.names[i]}, {"position", vec(startPosition(n))}};
        if (!components.empty()) card["components"] = components;
        // The cover starts with a vertical scale of 0, which is what coverY() reads at first.
        if (!o.noCover.count(n)) card["children"] = {{{"name", "Cover"}, {"scale", {1, 0, 1}}}};
        cards.push_back(card);
        list.push_back(cardPath(o.names, n));
    }
    json placeList = json::array();
    for (int i = 0; i < o.places; ++i)
        placeList.push_back("Board/Places/Place" + std::to_string(i));
    game["All_Cards"] = list;
    game["CardPlaces"] = placeList;
    // addShell() writes into game and the next line copies game into the scene, so this order
    // matters.
    addShell(objects, game, o.shell, "CardsObj");
    objects.push_back(named("Game", {game}));
    objects.push_back(named(
        "Board", json::array(),
        {named("Places", json::array(), places(o.places)), named("Cards", json::array(), cards)}));
    return {{"objects", objects}};
}

json diffScene(const DiffOptions& o) {
    json objects = json::array();
    json game = {{"type", "DiffObj"}};
    json sets = json::array(), list = json::array();
    for (size_t s = 0; s < o.sets.size(); ++s) {
        json pieces = json::array();
        for (size_t i = 0; i < o.sets[s].size(); ++i) {
            json components = json::array();
            if (o.sets[s][i].collider)
                components.push_back({{"type", "BoxCollider"}, {"size", {1, 1}}});
            components.push_back({{"type", "GlassClick"}});
            // The index restarts in each set, so pieces of different sets share start positions.
            json piece = {{"name", "Piece" + std::to_string(i)},
                          {"position", vec(startPosition(static_cast<int>(i)))},
                          {"components", components}};
            if (o.sets[s][i].right) piece["tag"] = "Right";
            pieces.push_back(piece);
        }
        json set = named("Set" + std::to_string(s), json::array(), pieces);
        // Sets load inactive, so a set's pieces come into play only once it is activated.
        set["active"] = false;
        sets.push_back(set);
        list.push_back("Board/Sets/Set" + std::to_string(s));
    }
    json placeList = json::array();
    for (int i = 0; i < o.places; ++i)
        placeList.push_back("Board/Places/Place" + std::to_string(i));
    game["All_Sets"] = list;
    game["Places"] = placeList;
    addShell(objects, game, o.shell, "DiffObj");
    if (o.shell.reset) game["ResetBtn"] = "End/ResetBtn";
    objects.push_back(named("Game", {game}));
    json sets_ = named("Sets");
    sets_["children"] = sets;
    objects.push_back(
        named("Board", json::array(), {named("Places", json::array(), places(o.places)), sets_}));
    return {{"objects", objects}};
}

// ---- the fixture --------------------------------------------------------------------------

MiniGameTest::MiniGameTest() { restart(7); }

void MiniGameTest::restart(uint64_t seed) {
    // The old engine goes first, so anything it logs or sends while closing is wiped by the clears
    // below.
    engine_.reset();
    platform::reset();
    engine::log::setEcho(false);
    engine::log::clear();
    platform::events::clear();
    engine::assets::setLookup(nullptr);
    // These statics outlive the engine, so a flag set in one run would otherwise carry over into
    // the next.
    game::DiffObj::completionBool = false;
    game::DiffObj::WrongSelect = false;
    static std::atomic<int> runs{0};
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_);
    // The process id keeps test processes running side by side apart, and the counter does the
    // same for runs within one process.
    dataDir_ = std::filesystem::temp_directory_path() /
               ("minigames_test_" + std::to_string(::getpid()) + "_" + std::to_string(runs++));
    std::filesystem::create_directories(dataDir_);
    engine::Engine::Config config;
    config.dataDir = dataDir_.string();
    config.seed = seed;
    engine_ = std::make_unique<engine::Engine>(config);
    sounds_.clear();
    // The callback holds this, so the destructor has to take it off. Notices without a clip name
    // are not recorded.
    engine::sound::setListener([this](const engine::sound::Notice& n) {
        if (!n.clip.empty()) sounds_.push_back(n.clip);
    });
    engine::anim::registerController(
        "test_needle", json::parse(R"({"default": "Turn", "clips": {"Turn": {"length": 2,
            "loop": true, "tracks": [{"path": "", "property": "rotation",
            "keys": [[0, 0], [2, -360]]}]}}})"));
    logFrom_ = 0;
    eventsFrom_ = 0;
}

// The listener goes first because it writes to sounds_, and the data folder last, once the engine
// that was given it is gone.
MiniGameTest::~MiniGameTest() {
    engine::sound::setListener(nullptr);
    engine_.reset();
    platform::reset();
    engine::anim::clearRegistered();
    std::filesystem::remove_all(dataDir_);
}

void MiniGameTest::loadCards(const CardOptions& o) {
    auto& scenes = eng().scenes();
    scenes.registerScene("CardMiniGame", cardScene(o));
    scenes.registerScene("2.Selection", json{{"objects", json::array()}});
    scenes.setCatalogue({"CardMiniGame", "DiffFindGame", "2.Selection"});
    scenes.loadNow("CardMiniGame");
}

void MiniGameTest::loadDiff(const DiffOptions& o) {
    auto& scenes = eng().scenes();
    scenes.registerScene("DiffFindGame", diffScene(o));
    scenes.registerScene("2.Selection", json{{"objects", json::array()}});
    scenes.setCatalogue({"CardMiniGame", "DiffFindGame", "2.Selection"});
    scenes.loadNow("DiffFindGame");
}

engine::GameObject& MiniGameTest::object(const std::string& path) {
    auto* o = eng().find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

// Counts 60 frames to a second, so the default limit of 120 allows 7200 frames. The condition is
// checked before each frame, so one that already holds steps nothing, and once more after the last
// frame.
bool MiniGameTest::until(const std::function<bool()>& done, float limit) {
    const int most = static_cast<int>(limit * 60);
    for (int i = 0; i < most; ++i) {
        if (done()) return true;
        frames(1);
    }
    return done();
}

void MiniGameTest::press(const std::string& path) {
    auto p = engine::worldToScreen(eng(), object(path).transform().position());
    eng().system<engine::input::Input>().pointerDown(p);
    frames(1);
}

// Lifts the finger where the pointer is now, not at the object, which may have moved since the
// press.
void MiniGameTest::release() {
    auto& in = eng().system<engine::input::Input>();
    in.pointerUp(in.pointerScreen());
    frames(1);
}

void MiniGameTest::tap(const std::string& path) {
    press(path);
    release();
}

// Relies on the cover being the card's first child, so it does not suit cards listed in noCover.
float MiniGameTest::coverY(const std::string& card) {
    return object(card).child(0).transform().localScale().y;
}

// False for a missing collider as well as for a disabled one.
bool MiniGameTest::colliderOn(const std::string& path) {
    auto* c = object(path).getComponent<engine::BoxCollider>();
    return c && c->enabled();
}

std::vector<std::string> MiniGameTest::contentErrors() const {
    std::vector<std::string> out;
    for (auto& l : engine::log::since(logFrom_))
        if (l.rfind("content error", 0) == 0) out.push_back(l);
    return out;
}

std::vector<std::string> MiniGameTest::logLines(const std::string& exact) const {
    std::vector<std::string> out;
    for (auto& l : engine::log::since(logFrom_))
        if (l == exact) out.push_back(l);
    return out;
}

// Matches at the start of the clip name, so "click" counts both click_1 and click_2.
int MiniGameTest::soundsOf(const std::string& prefix) const {
    int n = 0;
    for (auto& s : sounds_)
        if (s.rfind(prefix, 0) == 0) ++n;
    return n;
}

int MiniGameTest::events(const std::string& kind) const {
    int n = 0;
    for (auto& e : platform::events::since(eventsFrom_))
        if (e.value("kind", "") == kind) ++n;
    return n;
}

// Sounds are erased, but the log and the events stay as they are and only the starting marks move.
void MiniGameTest::clearRecords() {
    sounds_.clear();
    logFrom_ = engine::log::count();
    eventsFrom_ = platform::events::count();
}

} // namespace mgtest
