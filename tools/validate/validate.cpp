/*
 * Loads the scenes named in build.json one after another into a single headless engine and gathers
 * every content fault as a line of text. run() drives one Run, which reads the scene list and the
 * characters, starts the engine, visits the scenes in build order and hands back a Report. Each
 * visit inspects the freshly loaded scene against the tables at the top of the file, then steps
 * it, renders it to count draw calls, and turns the engine's own log lines into problems. What the
 * buttons store and what the washing lists hold is collected across the visits and compared once
 * the last scene is done. Preferences and log carry over from scene to scene, so the order of
 * visits matters.
 */
#include "tools/validate/validate.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include <unistd.h>

#include "engine/assets/catalogue.h"
#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/fill.h"
#include "engine/draw/particles.h"
#include "engine/render/frame.h"
#include "engine/ui/ui.h"
#include "game/dressup/dressup_obj.h"
#include "game/selection/character_selection.h"
#include "game/services/ads/ad_constants.h"
#include "game/services/ads/ads_manager.h"
#include "game/shell/characters.h"
#include "game/shell/coins.h"
#include "game/shell/keys.h"
#include "game/washing/hair_washing.h"
#include "game/washing/micros_movement.h"
#include "game/washing/needed_counts.h"
#include "game/washing/references.h"
#include "game/washing/wash_tools.h"
#include "nlohmann/json.hpp"
#include "platform/platform.h"

namespace salon::validate {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every scene the game opens, by name; the ones opened by number keep their position.
const std::vector<std::string> kCatalogue = {"Launch",
                                             "GameSplash",
                                             "menu",
                                             "LoadingScene",
                                             "2.Selection",
                                             "3.HairSPA",
                                             "5.HairCutting",
                                             "6.1.HairBraidSelec",
                                             "6.HairBraided1",
                                             "6.HairBraided2",
                                             "6.HairBraided3",
                                             "6.HairBraided4",
                                             "6.HairBraided5",
                                             "7.BraidDecoration",
                                             "4.DressUp",
                                             "DiffFindGame",
                                             "CardMiniGame",
                                             "CharacterSelection_vorla",
                                             "HairSelection_vorla",
                                             "BoyHairSelection_vorla",
                                             "HairWashing",
                                             "HairMaking",
                                             "MakeUp&DressUp",
                                             "DressUp",
                                             "SalonEntry"};
// Keys are zero-based positions in build.json's scenes array. A name listed here is left out of
// the "is missing" check, because the position check already reports it when it is not where it
// belongs.
const std::map<int, std::string> kFixedPositions = {
    {0, "Launch"},          {1, "GameSplash"},      {8, "6.HairBraided1"}, {9, "6.HairBraided2"},
    {10, "6.HairBraided3"}, {11, "6.HairBraided4"}, {12, "6.HairBraided5"}};

// Choice handlers that read the pressed button's name as a decimal number.
// Components that move coins through CoinsHandlerObj (found by name: some are other
// subsystems' and may not be in every build).
const char* const kCoinMovers[] = {"SelectionObj",   "HairCuttingObj", "SpaObj",
                                   "BraidSelection", "CardsObj",       "DiffObj"};

// Matched against a button's bindings by exact component and method name. The number comes from
// the name of the button's object, not from the argument of the binding.
struct Choice {
    const char* component;
    const char* method;
    bool storesCharacter; // on a character screen the number is a character
};
// The four MakingManager rows are also in kIndexedBy. Here the name is checked to be a number,
// there the number is checked against the lists, and that second check passes over a name it
// cannot parse. A new handler that reads the button's name therefore needs a row in both tables to
// be fully covered.
const Choice kChoices[] = {
    {"characterSelection", "SelectCharacter", true}, {"characterSelection", "boyStyle", true},
    {"MakingManager", "HairColor1", false},          {"MakingManager", "ChangeNoseRing", false},
    {"MakingManager", "ChangeNeckLess", false},      {"MakingManager", "ChangeCrown", false},
};

// One number for both sides of the lice stage: the list the towel holds and the crawlers on the
// comb's board are each measured against the kills the comb needs to finish.
constexpr int kLiceOnBoard = game::Combdrag::kKillsToFinish;
constexpr int kCharacters = game::washing::kCharacters;
constexpr int kCards = 16; // eight pairs

// Lists a scene indexes by a saved number: entry (number - base) for every number in range.
struct NumberedList {
    // Component and field are looked up by name in the engine's type registry. A component that is
    // not registered, or a field that is not a list, is passed over without a report, so a
    // misspelt row checks nothing.
    const char* component;
    const char* field;
    // Used in the wording of the problem; the check itself does not read the saved value.
    const char* key;
    // Both ends are included, and the entry is the number less the base. BraidDecorObj.All_Braids
    // runs from 5 to 9 with base 5, so HairNumber 5 needs entry 0 and HairNumber 9 needs entry 4.
    int first, last, base;
};
const NumberedList kNumberedLists[] = {
    {"MakingManager", "characters", "CharacterNumber", 1, kCharacters, 1},
    {"MakingManager", "FrontCharacters", "CharacterNumber", 1, kCharacters, 1},
    {"MakingManager", "Styles", "HairNumber", 1, 4, 1},
    {"HairTint", "colors", "CharacterNumber", 1, kCharacters, 1},
    {"CharacterCheer", "voices", "CharacterNumber", 1, kCharacters, 1},
    {"BraidDecorObj", "All_Braids", "HairNumber", 5, 9, 5},
    // The dealer takes a place for each card as it deals (and says when one is short).
    {"CardsObj", "All_Cards", "card", 1, kCards, 1},
};

// Item buttons whose number (the button's name, or the int it passes) indexes lists of the
// bound component, or must lie in a fixed range where no list is kept.
struct IndexedBy {
    const char* component;
    const char* method;
    // True takes the number from the binding's argument, false from the name of the button's
    // object.
    bool byArg;
    // The number indexes these lists directly, with no base taken off: 3 needs a list of at least
    // four entries. Every list named here must have the entry set.
    std::vector<const char*> lists;
    // The default range is empty, so a row with neither lists nor a range of its own would report
    // each number it meets.
    int first = 0, last = -1; // a fixed range when `lists` is empty
};
// A handler that feeds several lists names them all in one row, as HairColor1 does, so that one
// list shorter than the others is caught. The last two rows keep no list and use a fixed range
// instead.
const IndexedBy kIndexedBy[] = {
    {"MakingManager",
     "HairColor1",
     false,
     {"Style1FrontColor", "Style2FrontColor", "Style3FrontColor", "Style4FrontColor",
      "Style1BackColor"}},
    {"MakingManager", "ChangeNoseRing", false, {"NoseRingSprites"}},
    {"MakingManager", "ChangeNeckLess", false, {"NecklessSprites"}},
    {"MakingManager", "ChangeCrown", false, {"CownSprites"}},
    {"MakingManager", "BrouchClicked", true, {"s_brouch"}},
    {"BraidDecorObj", "DecorBtnClick", true, {"All_DecorItems"}},
    {"BraidSelection", "BraidSelect", true, {}, 1, 5},
    {"SelectionObj", "BtnClick", true, {}, 1, 4},
};

// A list entry that holds something: a live object, a picture or sound name, a value.
bool entrySet(const engine::Value& v) {
    // A handle that resolves to nothing counts as not set, even though the value itself is not
    // null. Plain values count as set whatever they are, so a zero passes; an empty string does
    // not.
    if (const auto* h = v.as<engine::ObjectHandle>()) return engine::handles::resolve(h->handle);
    if (const auto* s = v.as<std::string>()) return !s->empty();
    return !v.isNull();
}

// Even-odd test of a point against one closed polygon.
bool inside(engine::Vec2 p, const std::vector<engine::Vec2>& poly) {
    // Counts the edges that a ray running right from the point crosses, flipping the answer at
    // each one. For the square (0,0) (2,0) (2,2) (0,2) and the point (1,1), the edge at x = 0 is
    // not to the right and the edge at x = 2 is, so one flip leaves the point inside.
    bool in = false;
    // j trails i by one and starts at the last vertex, which brings in the closing edge. An empty
    // polygon never enters the loop, so the wrapped value of size() - 1 is not used.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const engine::Vec2 a = poly[i], b = poly[j];
        // An edge takes part only when its ends lie on different sides of the point's height. That
        // skips horizontal edges, so the division by b.y - a.y never meets zero, and a vertex
        // exactly at that height counts as below, so an outline passing through it is crossed once
        // and not twice.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Ends in ": " so that the caller appends the fault itself. Scene and object path are part of the
// line, which keeps the same fault on two objects apart when problem() drops repeated lines.
std::string where(const std::string& scene, const engine::GameObject& o, const char* component,
                  const std::string& field) {
    return "scene " + scene + ", object " + o.path() + ", component " + component + ", field " +
           field + ": ";
}

// One pass over the content. The checks share report_, the character table, and the two
// collections (stored_ and washings_) that checkCharacterLists joins at the end.
class Run {
public:
    explicit Run(const Options& o) : options_(o) {}

    // The order matters. A bad scene list returns before there is an engine to tear down, the
    // characters are read before the first visit because inspect() uses them, and
    // checkCharacterLists needs what all the visits collected. The report is moved out, so a Run
    // is good for a single call.
    Report go() {
        auto names = readCatalogue();
        if (!report_.setupError.empty()) return std::move(report_);
        readCharacters();
        prepareEngine();
        // The index is the scene's position in build.json. visit() uses it to name screenshots and
        // to recognise the launch scene, so names must keep a slot for unusable entries too.
        for (size_t i = 0; i < names.size(); ++i)
            visit(names[i], static_cast<int>(i));
        checkCharacterLists();
        teardown();
        return std::move(report_);
    }

private:
    // Lines are compared by their whole text and kept in the order first found. A line that names
    // no scene, such as a missing hair outline, thus appears once however many scenes run into it.
    void problem(const std::string& line) {
        if (seen_.insert(line).second) report_.problems.push_back(line);
    }

    // ---- the catalogue --------------------------------------------------------------------

    std::vector<std::string> readCatalogue() {
        // Leaves setupError set when the list cannot be read at all, which ends the run. Faults in
        // single entries are ordinary problems, and the remaining scenes are still visited.
        std::ifstream in(options_.contentDir + "/build.json");
        if (!in) {
            report_.setupError = "build.json: cannot read " + options_.contentDir + "/build.json";
            return {};
        }
        // The third argument turns exceptions off: malformed JSON comes back as a discarded value,
        // tested on the next line together with a wrong shape.
        json build = json::parse(in, nullptr, false);
        if (build.is_discarded() || !build.is_object() || !build.contains("scenes") ||
            !build["scenes"].is_array()) {
            report_.setupError = "build.json: $: expected {\"scenes\": [names in build order]}";
            return {};
        }
        std::vector<std::string> names;
        std::map<std::string, int> first;
        const json& scenes = build["scenes"];
        for (size_t i = 0; i < scenes.size(); ++i) {
            const std::string at = "build.json: $.scenes[" + std::to_string(i) + "]: ";
            if (!scenes[i].is_string()) {
                problem(at + "expected a scene name, got " + scenes[i].dump());
                // An empty name holds the place of the bad entry so that later scenes keep their
                // positions. visit() skips it.
                names.emplace_back();
                continue;
            }
            const std::string name = scenes[i].get<std::string>();
            names.push_back(name);
            // emplace leaves the first position in place when the name is already there, which is
            // the one the message quotes. The file check runs on the first listing only, so a
            // scene listed twice is not also reported twice for a missing file.
            if (!first.emplace(name, static_cast<int>(i)).second)
                problem(at + inQuotes(name) + " is listed twice (first at position " +
                        std::to_string(first[name]) + ")");
            else if (!fs::exists(sceneFile(name)))
                problem(at + "no scene file scenes/" + name + ".json");
        }
        std::set<std::string> fixedNames;
        // A list that is too short is reported for each position it lacks: with 12 scenes the last
        // position is 11, so position 12 gets the "must be" line and nothing is read past the end.
        for (const auto& [pos, name] : kFixedPositions) {
            fixedNames.insert(name);
            if (pos >= static_cast<int>(names.size()))
                problem("build.json: $.scenes: position " + std::to_string(pos) + " must be " +
                        inQuotes(name) + ", but the build has " + std::to_string(names.size()) +
                        " scenes");
            else if (names[static_cast<size_t>(pos)] != name)
                problem("build.json: $.scenes[" + std::to_string(pos) + "]: position " +
                        std::to_string(pos) + " must be " + inQuotes(name) + ", found " +
                        inQuotes(names[static_cast<size_t>(pos)]));
        }
        // Reports the scenes whose place in the list is free. Those with a fixed position were
        // dealt with in the loop above.
        for (const auto& name : kCatalogue)
            if (!first.count(name) && !fixedNames.count(name))
                problem("build.json: $.scenes: " + inQuotes(name) + " is missing");
        return names;
    }

    // ---- the characters as the art draws them ---------------------------------------------

    struct Character {
        // Goes into the message about a boy style whose character is not a boy; an entry without a
        // name leaves it empty.
        std::string name;
        bool boy = false;
        // The hair may be several separate pieces: a washing target is on the hair when it lies
        // inside any one of these polygons.
        std::vector<std::vector<engine::Vec2>> hair; // the back view's hair, y up
    };

    // When the file cannot be used, characters_ stays empty, and checkBoy and checkTargetsOnHair
    // take that as the sign to stay quiet instead of repeating the fault for every button and
    // target. A single bad entry is reported and left out, so its number is then unknown to those
    // checks.
    void readCharacters() {
        const std::string file = "settings/characters.json";
        std::ifstream in(options_.contentDir + "/" + file);
        if (!in) {
            problem(file + ": cannot read it (the characters' boy marks and hair outlines)");
            return;
        }
        json doc = json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.contains("characters") || !doc["characters"].is_array()) {
            problem(file + ": $: expected {\"characters\": [...]}");
            return;
        }
        const json& list = doc["characters"];
        for (size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            const std::string at = file + ": $.characters[" + std::to_string(i) + "]";
            // A missing key yields a null default that fails the type test, so absent and wrongly
            // typed fields end in the same message. The object test has to come first, since
            // value() throws on anything else.
            if (!c.is_object() || !c.value("number", json()).is_number_integer() ||
                !c.value("boy", json()).is_boolean()) {
                problem(at + ": expected \"number\" (an integer) and \"boy\" (true or false)");
                continue;
            }
            Character ch;
            ch.name = c.value("name", "");
            ch.boy = c["boy"].get<bool>();
            const json outline = c.value("hairOutline", json::array());
            for (size_t k = 0; outline.is_array() && k < outline.size(); ++k) {
                std::vector<engine::Vec2> poly;
                // Points that are not a pair of numbers are dropped one by one, and the polygon is
                // reported when fewer than three remain. Four points with one malformed still make
                // a triangle.
                for (const json& pt : outline[k])
                    if (pt.is_array() && pt.size() == 2 && pt[0].is_number() && pt[1].is_number())
                        poly.emplace_back(pt[0].get<float>(), pt[1].get<float>());
                if (poly.size() < 3)
                    problem(at + ".hairOutline[" + std::to_string(k) +
                            "]: expected a polygon of at least three [x, y] points");
                else
                    ch.hair.push_back(std::move(poly));
            }
            // A number that occurs twice keeps the later entry.
            characters_[c["number"].get<int>()] = std::move(ch);
        }
    }

    // Returns null for a number the file does not list. The pointer goes into characters_, which
    // is not changed after readCharacters().
    const Character* characterInfo(int n) const {
        auto it = characters_.find(n);
        return it == characters_.end() ? nullptr : &it->second;
    }

    std::string sceneFile(const std::string& name) const {
        return options_.contentDir + "/scenes/" + name + ".json";
    }

    // ---- running the scenes ---------------------------------------------------------------

    void prepareEngine() {
        // The process id in the name keeps two validators running at once from sharing a data
        // directory.
        dataDir_ = fs::temp_directory_path() /
                   ("salon-validate-" + std::to_string(static_cast<long>(::getpid())));
        // Clears what an earlier process with the same id may have left behind, so the run does
        // not start from its saved data.
        fs::remove_all(dataDir_);
        fs::create_directories(dataDir_);
        engine::log::setEcho(false);
        engine::log::clear();
        auto& cat = engine::assets::catalogue();
        const std::string manifest = options_.manifestPath.empty()
                                         ? engine::assets::defaultManifestPath()
                                         : options_.manifestPath;
        // A manifest that does not load is a problem but not the end: the scenes still run, and
        // their structure is still checked.
        if (!cat.load(manifest))
            problem("assets: cannot read the asset manifest " + manifest +
                    " (build the salon_assets target)");
        cat.install();
        engine::Engine::Config config;
        config.contentDir = options_.contentDir;
        config.dataDir = dataDir_.string();
        // Fixed, so that whatever draws on the engine's seed starts the same way in every run.
        config.seed = 7;
        engine_ = std::make_unique<engine::Engine>(config);
        platform::configure({options_.contentDir, dataDir_.string(), true});
        std::string error;
        // Without a GL context the run goes on. drawCalls() then gives -1, screenshots are
        // skipped, and run() adds one line with the reason kept in glError_.
        frame_ = engine::render::Frame::create({.headless = true}, &error);
        if (!frame_) glError_ = error;
        if (!options_.screensDir.empty()) {
            screensDir_ = options_.screensDir;
            std::error_code ec;
            fs::create_directories(screensDir_, ec);
            // Pictures of scenes since renamed or moved would otherwise stay beside the new ones.
            // This deletes every PNG directly in the chosen directory, whatever made it, so the
            // directory should be one kept for screenshots.
            for (const auto& e : fs::directory_iterator(screensDir_, ec))
                if (e.path().extension() == ".png") fs::remove(e.path(), ec);
        }
    }

    void teardown() {
        // The engine is destroyed before the data directory it was given is removed. The removal
        // takes an error code, so a failure there does not throw away a finished report.
        engine_.reset();
        platform::reset();
        frame_.reset();
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }

    // Builds and renders the current frame, ad quads included, and returns its draw calls, or -1
    // when there is no frame to render with. The rendered picture is also what a following
    // screenshot() saves.
    int drawCalls() {
        if (!frame_) return -1;
        engine::draw::DrawList list;
        engine::draw::fill(*engine_, list);
        platform::adScreen().appendQuads(list, engine_->screenWidth(), engine_->screenHeight());
        frame_->render(list);
        return frame_->stats().drawCalls;
    }

    // ---- screenshots ----------------------------------------------------------------------

    static std::string shotName(int position, const std::string& scene) {
        // Two digits make the files sort in build order. Characters other than letters, digits,
        // dots and underscores become dashes: "MakeUp&DressUp" at position 22 gives
        // "22_MakeUp-DressUp".
        char pos[8];
        std::snprintf(pos, sizeof pos, "%02d", position);
        std::string safe;
        for (char c : scene)
            safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_') ? c : '-';
        return std::string(pos) + "_" + safe;
    }

    // Saves what frame_ rendered last, so a render has to come first. Without a frame there is
    // nothing to save and no problem is added.
    void screenshot(const std::string& file) {
        if (!frame_) return;
        std::string error;
        if (!frame_->screenshot((screensDir_ / file).string(), nullptr, nullptr, &error))
            problem("screenshots: " + error);
    }

    // The scene runs on its own, every burst it holds set off half a second in (its
    // celebrations at once: the most it ever draws), full-screen ads closed as they come.
    // The frame with the most pictures on screen is kept; its draw calls are returned.
    int busiestMoment(const std::string& name, const std::string& shot) {
        engine::Engine& eng = *engine_;
        // At least 60 frames, whatever the options say, so that the bursts set off at frame 30
        // have time to show: 0.2 seconds would be 12 frames and becomes 60, while 3 seconds gives
        // 180.
        const int frames = std::max(60, static_cast<int>(options_.secondsPerScene * 60));
        size_t most = 0;
        int calls = -1;
        for (int i = 0; i < frames && eng.scenes().activeName() == name; ++i) {
            if (platform::adScreen().fullScreenShowing()) platform::adScreen().close();
            if (i == 30)
                for (auto* p : eng.findComponents<engine::Particles>())
                    p->play();
            eng.step(1.0f / 60);
            if (eng.scenes().activeName() != name) break; // what it opened is not this screen
            // Looks at every third frame (2, 5, 8 and so on); the others are stepped without
            // building a draw list.
            if (i % 3 != 2) continue;
            engine::draw::DrawList list;
            engine::draw::fill(eng, list);
            platform::adScreen().appendQuads(list, eng.screenWidth(), eng.screenHeight());
            // The number of quads picks the busiest frame, and a tie keeps the earlier one. A
            // frame with fewer quads is not rendered here, so its draw calls do not count even if
            // they would be higher.
            if (list.quads.size() <= most) continue;
            most = list.quads.size();
            if (!frame_) continue;
            frame_->render(list);
            // The highest count among the frames rendered here, which may belong to an earlier one
            // than the picture that ends up on disk.
            calls = std::max(calls, frame_->stats().drawCalls);
            // Each busier frame overwrites the same file, so the last one written is the one with
            // the most quads.
            screenshot(shot + "_2_busiest.png");
        }
        // A screen that leaves at once (a loader): its first frame is all it ever shows.
        std::error_code ec;
        // Also reached when no frame could be rendered. Neither file exists then, and the copy
        // fails quietly through the error code.
        if (!fs::exists(screensDir_ / (shot + "_2_busiest.png")))
            fs::copy_file(screensDir_ / (shot + "_1_first.png"),
                          screensDir_ / (shot + "_2_busiest.png"), ec);
        return calls;
    }

    // The lines the engine logged since `from` that tell of content faults.
    void collectLog(size_t from) {
        // Lines are picked by their opening words, and 15 and 9 are the lengths of those prefixes,
        // so problem() gets just the message. Changing the wording in the engine's log means
        // changing both the prefix and its length here.
        for (const auto& line : engine::log::since(from)) {
            if (line.rfind("content error: ", 0) == 0)
                problem(line.substr(15));
            else if (line.rfind("Assets : ", 0) == 0 && line.find("missing") != std::string::npos)
                problem(line.substr(9));
        }
    }

    // Handles one scene from load to report entry. A scene with no name or no file returns at
    // once, since readCatalogue() has already reported it.
    void visit(const std::string& name, int position) {
        if (name.empty() || !fs::exists(sceneFile(name))) return;
        engine::Engine& eng = *engine_;
        // An ad left open by the previous scene would otherwise cover this one and be counted in
        // its draw calls.
        if (platform::adScreen().fullScreenShowing()) platform::adScreen().close();
        // Taken before the load, so that faults logged while the scene is being built are
        // collected too.
        const size_t from = engine::log::count();
        Screen screen{name};
        try {
            eng.scenes().loadNow(name);
        } catch (const std::exception& e) {
            // A scene that fails to load is not inspected, gets no entry in report_.screens and
            // adds nothing to stored_ or washings_. The log is still read, as it may say more than
            // the exception.
            problem("scene " + name + ": " + e.what());
            collectLog(from);
            return;
        }
        // Structure first: the scene as built, before anything ran.
        inspect(name);
        // One step before the first measurement, so the frame shows the scene after it has begun
        // to run. The inspection above has to stay ahead of this step.
        eng.step(1.0f / 60);
        screen.drawCalls = drawCalls();
        const std::string shot = screensDir_.empty() ? std::string() : shotName(position, name);
        if (!shot.empty()) screenshot(shot + "_1_first.png");
        // Without screenshots the scene is stepped for its time and measured once more at the end,
        // provided it is still the active one. With them, busiestMoment() does the running and
        // measures along the way. Either way the first frame's count is kept if it is higher.
        if (shot.empty()) {
            const int frames = std::max(1, static_cast<int>(options_.secondsPerScene * 60));
            for (int i = 0; i < frames && eng.scenes().activeName() == name; ++i)
                eng.step(1.0f / 60);
            if (eng.scenes().activeName() == name)
                screen.drawCalls = std::max(screen.drawCalls, drawCalls());
        } else {
            screen.drawCalls = std::max(screen.drawCalls, busiestMoment(name, shot));
        }
        // With no GL context the count is -1, which stays under any limit of zero or more.
        if (screen.drawCalls > options_.maxDrawCalls)
            problem("scene " + name + ": " + std::to_string(screen.drawCalls) +
                    " draw calls in one frame (at most " + std::to_string(options_.maxDrawCalls) +
                    ")");
        // Runs before collectLog(), so faults logged while the ads start are gathered with the
        // launch scene's. If the scene at position 0 does not load, this is not reached and later
        // scenes run without the acceptance and the picks.
        if (position == 0) acceptAndStart();
        collectLog(from);
        report_.screens.push_back(screen);
    }

    // After the launch scene: the player accepted; the networks start and banners come, and
    // the washing finds a pick as the selection screens leave it.
    void acceptAndStart() {
        game::AdConstants::AcceptPolicy();
        if (auto* ads = game::AdsManager::Instance()) ads->Initialize_AdNetworks();
        // Gives the ad networks eight seconds of game time. The picks are written afterwards, so
        // nothing that runs in those seconds can overwrite them.
        engine_->stepSeconds(8);
        engine_->prefs().setInt(game::keys::CharacterNumber, 1);
        engine_->prefs().setInt(game::keys::HairNumber, 1);
    }

    // ---- structure ------------------------------------------------------------------------

    void inspect(const std::string& scene) {
        // The checks read the scene and do not step it, so each sees it as it was loaded. A new
        // check belongs in this list.
        checkCoinBar(scene);
        checkChoiceButtons(scene);
        checkDressUpItems(scene);
        checkWashingLists(scene);
        checkLice(scene);
        checkTargetsOnHair(scene);
        checkNumberedLists(scene);
        checkIndexedButtons(scene);
        checkSevenCharacters(scene);
        checkSceneName(scene);
        // Keeps plain copies of which entries are set, because checkCharacterLists() runs after
        // later scenes have replaced these objects.
        for (auto* hw : engine_->findComponents<game::HairWashing>(true))
            washings_.push_back({scene, hw->gameObject().path(), listed(hw->characters)});
    }

    // A boy style stores a character number: that character is a boy.
    void checkBoy(const std::string& scene, const engine::GameObject& button, int n) {
        if (characters_.empty()) return; // the file's own line said why
        const Character* c = characterInfo(n);
        const std::string at = where(scene, button, "Button", "onClick");
        if (!c)
            problem(at + "characterSelection.boyStyle stores character " + std::to_string(n) +
                    ", who is not in settings/characters.json");
        else if (!c->boy)
            problem(at + "characterSelection.boyStyle stores character " + std::to_string(n) +
                    " (" + c->name + "), who is not a boy in settings/characters.json");
    }

    // Each washing target's centre lies in its character's hair, seen from behind: the
    // outline is drawn around the character object's own origin.
    void checkTargetsOnHair(const std::string& scene) {
        using game::TargetList;
        if (characters_.empty()) return;
        const auto washings = engine_->findComponents<game::HairWashing>(true);
        if (washings.empty()) return;
        // The first HairWashing of the scene supplies the character objects for every References
        // in it. Character n is entry n - 1; when the list is short the loop below stops at its
        // end, and checkCharacterLists() reports the gap.
        const auto& shown = washings.front()->characters;
        for (auto* refs : engine_->findComponents<game::References>(true)) {
            for (int n = 1; n <= kCharacters && n <= static_cast<int>(shown.size()); ++n) {
                const engine::GameObject* body = shown[static_cast<size_t>(n - 1)].get();
                const Character* c = characterInfo(n);
                if (!body) continue; // the characters list's own check names it
                if (!c || c->hair.empty()) {
                    problem("settings/characters.json: no hair outline for character " +
                            std::to_string(n) + " (the washing places its targets on it)");
                    continue;
                }
                // The target is brought into the character's own units by taking off the origin
                // and dividing by the scale. With the origin at (2, 1), a scale of 2 and a target
                // at (3, 4), the point tested is (0.5, 1.5). Rotation is not taken into account.
                const engine::Vec3 origin = body->transform().position();
                const engine::Vec3 scale = body->transform().lossyScale();
                for (TargetList which :
                     {TargetList::OilMask, TargetList::ShampoDrops, TargetList::shampoBubbles,
                      TargetList::waterDrops, TargetList::lices}) {
                    const auto* list = refs->listOf(n, which);
                    for (size_t i = 0; list && i < list->size(); ++i) {
                        const engine::GameObject* t = (*list)[i].get();
                        if (!t) continue;
                        const engine::Vec3 p = t->transform().position();
                        // A scale of zero is replaced by 1 to avoid dividing by zero.
                        const engine::Vec2 local{(p.x - origin.x) / (scale.x ? scale.x : 1),
                                                 (p.y - origin.y) / (scale.y ? scale.y : 1)};
                        if (std::none_of(c->hair.begin(), c->hair.end(),
                                         [&](const auto& poly) { return inside(local, poly); }))
                            problem(where(scene, refs->gameObject(), "References",
                                          game::References::listName(which, n) + "[" +
                                              std::to_string(i) + "]") +
                                    t->path() + " at (" + number(local.x) + ", " + number(local.y) +
                                    ") from " + body->path() + " lies outside character " +
                                    std::to_string(n) + "'s hair outline");
                    }
                }
            }
        }
    }

    // Reads a list field by name. The getter returns its value into holder and the result points
    // at holder, so the caller must keep holder alive while using it. Returns null when the field
    // is unknown, has no getter or holds no list; callers then skip the check.
    const engine::Value* listField(const engine::Component& c, const char* field,
                                   engine::Value& holder) {
        const engine::FieldInfo* f = c.type().findField(field);
        if (!f || !f->get) return nullptr;
        holder = f->get(&c);
        return holder.is<engine::ValueList>() ? &holder : nullptr;
    }

    // Lists indexed by a saved number hold a set entry for every number of their range.
    void checkNumberedLists(const std::string& scene) {
        for (const NumberedList& l : kNumberedLists) {
            const engine::TypeInfo* type = engine::types::find(l.component);
            if (!type) continue;
            for (auto* c : engine_->findComponents(*type, true)) {
                engine::Value holder;
                const engine::Value* v = listField(*c, l.field, holder);
                if (!v) continue;
                const auto& items = v->as<engine::ValueList>()->items;
                int first = l.first, last = l.last;
                // A cheer that stands for one fixed character needs that one's voice only.
                if (const auto* fixed = type->findField("characterNumber")) {
                    // Applies to any component in the table with a characterNumber field. With 3
                    // there, the range shrinks to 3 alone and only entry 2 of the voices is
                    // needed; with 0 the full range stays.
                    const int k = fixed->get(c).toInt();
                    if (k != 0) first = last = k;
                }
                for (int n = first; n <= last; ++n) {
                    const size_t i = static_cast<size_t>(n - l.base);
                    const std::string at = where(scene, c->gameObject(), l.component, l.field);
                    // With five entries for the numbers 1 to 7 and base 1, number 6 needs entry 5
                    // and is reported. The loop then stops, because every later number would be
                    // missing as well.
                    if (i >= items.size()) {
                        problem(at + std::to_string(items.size()) + " entries, " + l.key + " " +
                                std::to_string(n) + " needs entry " + std::to_string(i) + " (" +
                                l.key + " " + std::to_string(l.first) + " to " +
                                std::to_string(l.last) + ")");
                        break;
                    }
                    if (!entrySet(items[i]))
                        problem(at + "entry " + std::to_string(i) + " (" + l.key + " " +
                                std::to_string(n) + ") is not set");
                }
            }
        }
    }

    // Item buttons: the number each passes has its entry in every list it indexes.
    void checkIndexedButtons(const std::string& scene) {
        for (auto* button : engine_->findComponents<engine::Button>(true)) {
            const engine::GameObject& o = button->gameObject();
            for (const auto& b : button->onClick.bindings) {
                for (const IndexedBy& by : kIndexedBy) {
                    if (b.component != by.component || b.method != by.method) continue;
                    int n = 0;
                    if (by.byArg) {
                        // A binding without a numeric argument is passed over, since there is no
                        // number to check.
                        if (!b.arg.is<int>() && !b.arg.is<double>()) continue;
                        n = b.arg.toInt();
                    } else if (!engine::tryParseInt(o.name(), n)) {
                        continue; // the choice buttons' own check names it
                    }
                    const std::string at = where(scene, o, "Button", "onClick");
                    const std::string what = std::string(by.component) + "." + by.method;
                    if (by.lists.empty()) {
                        // Both ends are allowed: BraidSelect takes 1 to 5, so 0 and 6 are
                        // reported.
                        if (n < by.first || n > by.last)
                            problem(at + what + " is passed " + std::to_string(n) + ", outside " +
                                    std::to_string(by.first) + " to " + std::to_string(by.last));
                        continue;
                    }
                    // The lists belong to the object the button is bound to, not to the button, so
                    // the binding's target is resolved first and the component is looked up on it
                    // by name.
                    auto* target =
                        static_cast<engine::GameObject*>(engine::handles::resolve(b.target));
                    const engine::Component* c =
                        target ? target->getComponent(by.component) : nullptr;
                    if (!c) continue; // an unbound target is the button's own content error
                    for (const char* list : by.lists) {
                        engine::Value holder;
                        const engine::Value* v = listField(*c, list, holder);
                        if (!v) continue;
                        const auto& items = v->as<engine::ValueList>()->items;
                        // The two faults are told apart: a number beyond the list, and a number
                        // within it whose entry is empty.
                        if (n < 0 || static_cast<size_t>(n) >= items.size())
                            problem(at + what + " indexes " + list + " with " + std::to_string(n) +
                                    ", outside its " + std::to_string(items.size()) + " entries");
                        else if (!entrySet(items[static_cast<size_t>(n)]))
                            problem(at + what + " indexes " + list + " with " + std::to_string(n) +
                                    ", an entry that is not set");
                    }
                }
            }
        }
    }

    // A scene that shows the saved character has all seven, by number.
    void checkSevenCharacters(const std::string& scene) {
        // Looks for children named "1", "2" and so on under the parent and stops at the first one
        // missing, so each parent gives one line at most.
        auto needSeven = [&](const engine::GameObject& parent, const char* component,
                             const std::string& field) {
            for (int n = 1; n <= kCharacters; ++n)
                if (!parent.findChild(std::to_string(n))) {
                    problem(where(scene, parent, component, field) + "no child named " +
                            std::to_string(n) + " (CharacterNumber 1 to " +
                            std::to_string(kCharacters) + " each show one)");
                    return;
                }
        };
        for (auto* chosen : engine_->findComponents<game::ChosenCharacter>(true))
            needSeven(chosen->gameObject(), "ChosenCharacter", "children");
        // Here the characters hang under the object in characterParent. When that field is unset
        // the check is skipped.
        for (auto* dress : engine_->findComponents<game::DressUpObj>(true))
            if (auto* parent = dress->characterParent.get())
                needSeven(*parent, "DressUpObj", "characterParent");
    }

    // Nothing on screen is the scene's own name: that is a page left unfinished.
    void checkSceneName(const std::string& scene) {
        // The whole text must equal the scene name, letter case included: in the scene "menu" a
        // label "menu" is reported and "Menu" is not.
        for (auto* text : engine_->findComponents<engine::Text>(true))
            if (text->text == scene)
                problem(where(scene, text->gameObject(), "Text", "text") +
                        "shows the scene's own name");
    }

    // Controllers that add or take coins through the scene's coin bar need one there.
    void checkCoinBar(const std::string& scene) {
        // One handler anywhere in the scene is enough for all the movers. The types below are
        // looked up by name, and one this build does not register is skipped.
        if (!engine_->findComponents(game::CoinsHandlerObj::staticType(), true).empty()) return;
        for (const char* mover : kCoinMovers) {
            const engine::TypeInfo* type = engine::types::find(mover);
            if (!type) continue;
            for (auto* c : engine_->findComponents(*type, true))
                problem("scene " + scene + ", object " + c->gameObject().path() + ", component " +
                        mover +
                        ": no CoinsHandlerObj in the scene, so the coins it moves go "
                        "nowhere");
        }
    }

    // Reduces a list of references to flags that outlive the scene; flag i stands for character i
    // + 1.
    static std::vector<bool> listed(const std::vector<engine::Ref<engine::GameObject>>& list) {
        std::vector<bool> out;
        for (const auto& e : list)
            out.push_back(static_cast<bool>(e));
        return out;
    }

    void checkChoiceButtons(const std::string& scene) {
        for (auto* button : engine_->findComponents<engine::Button>(true)) {
            const engine::GameObject& o = button->gameObject();
            for (const auto& b : button->onClick.bindings) {
                for (const Choice& c : kChoices) {
                    if (b.component != c.component || b.method != c.method) continue;
                    int n = 0;
                    const std::string& label = o.name();
                    // Stricter than the parse that follows: an empty name, "-1" or "+3" fails
                    // here. A string of digits must still be accepted by tryParseInt, so both are
                    // needed.
                    const bool digits = !label.empty() &&
                                        std::all_of(label.begin(), label.end(),
                                                    [](char ch) { return ch >= '0' && ch <= '9'; });
                    if (!digits || !engine::tryParseInt(label, n)) {
                        problem(where(scene, o, "Button", "onClick") + "button name " +
                                inQuotes(label) + " is not a decimal number (" + c.component + "." +
                                c.method + " reads it)");
                        continue;
                    }
                    // On the hair screen the number passed to SelectCharacter is not a character,
                    // so it must not enter stored_, or the washing would be asked for an entry
                    // nobody can choose. boyStyle stores a character on any screen.
                    const bool hairScreen = scene == game::characterSelection::kHairScreen;
                    // emplace keeps the first button that stores a number; that button is the one
                    // named if the washing has no entry for it.
                    if (c.storesCharacter && !(hairScreen && b.method == "SelectCharacter"))
                        stored_.emplace(n, scene + " button " + inQuotes(o.path()));
                    if (b.method == "boyStyle") checkBoy(scene, o, n);
                }
            }
        }
    }

    // Dress-up item buttons pass their index; their names say the same number.
    void checkDressUpItems(const std::string& scene) {
        using game::DressUpObj;
        // Ties a handler to the list it indexes. The size is read through a function pointer, so
        // one loop can cover lists that are separate members of DressUpObj.
        struct Item {
            const char* method;
            const char* list;
            size_t (*size)(const DressUpObj&);
        };
        static const Item items[] = {
            {"BlushBtns", "BlushOns", [](const DressUpObj& d) { return d.BlushOns.size(); }},
            {"CrownBtns", "CrownS", [](const DressUpObj& d) { return d.CrownS.size(); }},
            {"DressBtns", "Dress_S", [](const DressUpObj& d) { return d.Dress_S.size(); }},
            {"WigsBtns", "AllHairs", [](const DressUpObj& d) { return d.AllHairs.size(); }},
            {"EaringsBtns", "Earing_S", [](const DressUpObj& d) { return d.Earing_S.size(); }},
            {"EyeShadowBtns", "EyeShadow_S",
             [](const DressUpObj& d) { return d.EyeShadow_S.size(); }},
            {"LensBtns", "Lens_S", [](const DressUpObj& d) { return d.Lens_S.size(); }},
            {"LipsBtns", "Lips_S", [](const DressUpObj& d) { return d.Lips_S.size(); }},
            {"NecklaceBtns", "Necklace_S", [](const DressUpObj& d) { return d.Necklace_S.size(); }},
        };
        for (auto* button : engine_->findComponents<engine::Button>(true)) {
            const engine::GameObject& o = button->gameObject();
            for (const auto& b : button->onClick.bindings) {
                for (const Item& item : items) {
                    // Matches on the method name alone; whether the target really has a DressUpObj
                    // is looked up further down.
                    if (b.method != item.method) continue;
                    const std::string where_ = where(scene, o, "Button", "onClick");
                    // A missing argument becomes -1, which lies outside every list, so it is
                    // reported and does not pass as item 0.
                    const int index = b.arg.isNull() ? -1 : b.arg.toInt();
                    int named = -1;
                    if (!engine::tryParseInt(o.name(), named) || named != index)
                        problem(where_ + "button name " + inQuotes(o.name()) +
                                " is not the item index it passes (" + std::to_string(index) +
                                " to DressUpObj." + item.method + ")");
                    auto* target =
                        static_cast<engine::GameObject*>(engine::handles::resolve(b.target));
                    auto* dress = target ? target->getComponent<DressUpObj>() : nullptr;
                    // The range is checked only when the binding leads to a DressUpObj. The
                    // comparison of name and index above does not depend on that.
                    if (dress && (index < 0 || static_cast<size_t>(index) >= item.size(*dress)))
                        problem(where_ + "item index " + std::to_string(index) + " outside " +
                                item.list + " of " + std::to_string(item.size(*dress)));
                }
            }
        }
    }

    void checkWashingLists(const std::string& scene) {
        using game::TargetList;
        using game::washing::Stage;
        for (auto* refs : engine_->findComponents<game::References>(true)) {
            for (int n = 1; n <= game::washing::kCharacters; ++n) {
                struct Need {
                    TargetList list;
                    int count;
                };
                // A list that serves two stages must satisfy the larger need: if the sponge needs
                // 6 bubbles and the shower 9, nine must be usable. The ShampooVorla stage is
                // counted for characters 1 to 5 only.
                const Need needs[] = {
                    {TargetList::OilMask, game::washing::neededContacts(Stage::Oil, n)},
                    {TargetList::ShampoDrops,
                     std::max(game::washing::neededContacts(Stage::Shampoo, n),
                              n <= 5 ? game::washing::neededContacts(Stage::ShampooVorla, n) : 0)},
                    {TargetList::shampoBubbles,
                     std::max(game::washing::neededContacts(Stage::Sponge, n),
                              game::washing::neededContacts(Stage::Shower, n))},
                    {TargetList::waterDrops, game::washing::neededContacts(Stage::Towel, n)},
                };
                for (const Need& need : needs) {
                    const auto* list = refs->listOf(n, need.list);
                    // A missing list counts as zero usable targets, so it is reported wherever the
                    // stage needs any.
                    const int usable = list ? game::References::usableEntries(*list) : 0;
                    if (usable < need.count)
                        problem(where(scene, refs->gameObject(), "References",
                                      game::References::listName(need.list, n)) +
                                std::to_string(usable) + " usable targets, the washing needs " +
                                std::to_string(need.count));
                }
            }
            // Every character's lice list has the same length.
            const auto* first = refs->listOf(1, TargetList::lices);
            // Character 1's list is the measure for the others. If it is missing, the comparison
            // is skipped, as it is for any other character without a list.
            for (int n = 2; first && n <= game::washing::kCharacters; ++n) {
                const auto* l = refs->listOf(n, TargetList::lices);
                if (l && l->size() != first->size())
                    problem(where(scene, refs->gameObject(), "References",
                                  game::References::listName(TargetList::lices, n)) +
                            std::to_string(l->size()) + " entries, lices1 has " +
                            std::to_string(first->size()));
            }
        }
    }

    void checkLice(const std::string& scene) {
        for (auto* towel : engine_->findComponents<game::TowelDrag>(true))
            if (static_cast<int>(towel->Lices.size()) < kLiceOnBoard)
                problem(where(scene, towel->gameObject(), "TowelDrag", "Lices") +
                        std::to_string(towel->Lices.size()) + " lice listed, the comb needs " +
                        std::to_string(kLiceOnBoard));
        for (auto* comb : engine_->findComponents<game::Combdrag>(true)) {
            // The board is LaceBoard, or liceParent when that is unset. With neither, the count is
            // zero and the comb is reported. The message names LaceBoard in each case.
            engine::GameObject* board =
                comb->LaceBoard ? comb->LaceBoard.get() : comb->liceParent.get();
            const size_t crawling =
                board ? board->getComponentsInChildren<game::MicrosMovement>(true).size() : 0;
            if (static_cast<int>(crawling) < kLiceOnBoard)
                problem(where(scene, comb->gameObject(), "Combdrag", "LaceBoard") +
                        std::to_string(crawling) + " crawling lice on the board, the comb needs " +
                        std::to_string(kLiceOnBoard));
        }
    }

    // The washing shows characters 1 to 7 and any other number a button stores.
    void checkCharacterLists() {
        // Starts from the numbers the buttons store and adds 1 to 7 with no origin. emplace does
        // not replace an existing number, so a gap that a button leads to is reported with that
        // button's name. For a list of seven and a button storing 8, the line says who stores 8.
        std::map<int, std::string> needed = stored_;
        for (int n = 1; n <= kCharacters; ++n)
            needed.emplace(n, "");
        for (const auto& w : washings_)
            for (const auto& [n, by] : needed)
                if (n < 1 || n > static_cast<int>(w.listed.size()) ||
                    !w.listed[static_cast<size_t>(n - 1)])
                    problem("scene " + w.scene + ", object " + w.path +
                            ", component HairWashing, field characters: no entry for character " +
                            std::to_string(n) +
                            (by.empty() ? " (characters 1 to " + std::to_string(kCharacters) + ")"
                                        : " (stored by " + by + ")"));
    }

    struct Washing {
        std::string scene, path;
        std::vector<bool> listed;
    };

    // A reference, so the caller's Options must outlive the Run; run() keeps both within one call.
    const Options& options_;
    Report report_;
    std::set<std::string> seen_;
    fs::path dataDir_;
    fs::path screensDir_; // empty: no screenshots
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::render::Frame> frame_;
    // Why no GL frame could be created; left empty by a run that has one.
    std::string glError_;
    std::map<int, std::string> stored_;   // character numbers the buttons store, and by whom
    std::map<int, Character> characters_; // settings/characters.json by number
    std::vector<Washing> washings_;

public:
    const std::string& glError() const { return glError_; }
};

} // namespace

Report run(const Options& options) {
    Run r(options);
    Report report = r.go();
    // Appended after go(), because go() moves the report out of the Run. When setupError is set
    // the engine was never prepared, and that error stands alone.
    if (!r.glError().empty() && report.setupError.empty())
        report.problems.push_back("draw calls: not measured, no headless GL context (" +
                                  r.glError() + ")");
    return report;
}

} // namespace salon::validate
