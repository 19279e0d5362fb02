// The content validator on a fixture content folder with one fault of each kind: each fault
// gives exactly one line, naming where it is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "nlohmann/json.hpp"
#include "tools/validate/validate.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The tests write a small content folder as JSON, run the validator over it and compare its report
// with the lines they expect. The builder functions return the JSON of the scenes that carry
// faults, the fixture puts them on disk, and writeBuild adds an empty scene for every listed name
// that has no file yet. The list below is the correct build order of 25 names; the fault test
// works on a changed copy of it. Most faults sit in a single scene, but the washing scene also
// depends on the character buttons of the selection scene and on the hair outlines in the
// characters file.
const std::vector<std::string> kBuild = {"Launch",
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
                                         "SalonEntry",
                                         "CharacterSelection_vorla",
                                         "HairSelection_vorla",
                                         "BoyHairSelection_vorla",
                                         "HairWashing",
                                         "HairMaking",
                                         "MakeUp&DressUp",
                                         "DressUp"};

// Gives an array of n entries that name the same object, or an empty array for n = 0. The
// validator counts entries and not distinct objects, so one "Target" can stand for a list of any
// length: 39 copies are reported as 39 usable targets.
json repeated(const std::string& path, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i)
        a.push_back(path);
    return a;
}

// Builds a UI object that starts with a 60 by 60 UiRect. The components passed in follow it, so
// the first of them has index 1; the expected line for the missing sprite says components[1] for
// that reason.
json ui(const std::string& name, std::vector<json> components, json children = json::array()) {
    json list = json::array();
    // This push has to stay ahead of the loop. Moving it shifts the index of every passed
    // component and breaks the expected path.
    list.push_back(json::object({{"type", "UiRect"}, {"size", {60, 60}}}));
    for (auto& c : components)
        list.push_back(c);
    return {{"name", name}, {"components", list}, {"children", children}};
}

// The name "Canvas" becomes the first part of the object paths in the expected lines, such as
// Canvas/Pink or Canvas/Title.
json canvas(json children) {
    // In nlohmann's brace syntax, a list of pairs that each begin with a string becomes an object,
    // and one more pair of braces around it makes an array with that object as its entry. Dropping
    // a level from "components" would turn the array into a bare component object.
    return {{"name", "Canvas"},
            {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
            {"children", children}};
}

// Seven characters, boys from 4 on, each with a square of hair around its origin.
json charactersFile() {
    // Numbers start at 1, so 1 to 3 are not boys and 4 to 7 are. The outline is a list holding one
    // polygon, whose corners lie at -1 and 1 on both axes; a spot 3 units out is therefore off the
    // hair.
    json list = json::array();
    for (int n = 1; n <= 7; ++n)
        list.push_back({{"number", n},
                        {"name", "C" + std::to_string(n)},
                        {"boy", n >= 4},
                        {"hairOutline", {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}}}});
    return {{"characters", list}};
}

// The washing scene with every list long enough except OilMask3, 18 lice on the board, no
// seventh character, and the first oil spot of character 2 off the hair. The controllers
// sit on hidden objects: only their lists matter.
json washingScene() {
    json refs = {{"type", "References"}};
    // Each array is read at n - 1, so character 3 gets the third number. Its 39 oil targets are
    // one short of the 40 the washing needs, and that is the only length fault among these four
    // lists.
    const int oil[] = {64, 56, 39, 45, 63, 64, 64}, drops[] = {30, 22, 22, 40, 18, 30, 30},
              bubbles[] = {67, 90, 50, 79, 61, 67, 67}, water[] = {30, 34, 21, 35, 21, 30, 30};
    for (int n = 1; n <= 7; ++n) {
        const std::string k = std::to_string(n);
        refs["OilMask" + k] = repeated("Target", oil[n - 1]);
        // Replaces an entry instead of adding one, so the list of character 2 keeps its length of
        // 56 and the outline fault is not joined by a count fault.
        if (n == 2) refs["OilMask" + k][0] = "Far";
        refs["ShampoDrops" + k] = repeated("Target", drops[n - 1]);
        refs["shampoBubbles" + k] = repeated("Target", bubbles[n - 1]);
        refs["waterDrops" + k] = repeated("Target", water[n - 1]);
        refs["lices" + k] = repeated("Target", 3);
    }
    json board = {{"name", "Board"}, {"children", json::array()}};
    // The board gets 18 lice where the comb needs 19. The towel's own list further down has 19
    // entries, so the shortage is reported for the comb alone.
    for (int i = 0; i < 18; ++i)
        board["children"].push_back({{"name", "Louse" + std::to_string(i)},
                                     {"components", {{{"type", "MicrosMovement"}}}}});
    json characters = json::array();
    // Stops at 6 on purpose of the fault: character 7 can be stored by button "7" of the selection
    // scene, and then has no entry here. Both scenes are needed for that line to appear.
    for (int n = 1; n <= 6; ++n)
        characters.push_back("Characters/C" + std::to_string(n));
    json characterObjects = json::array();
    // Creates the six objects that the paths above point to. They have no position of their own,
    // and the offset of an oil spot is measured from them: Far at x = 3 is reported as (3.00,
    // 0.00) from Characters/C2.
    for (int n = 1; n <= 6; ++n)
        characterObjects.push_back({{"name", "C" + std::to_string(n)}});
    // "Target" has no position either, so it falls inside every outline, while "Far" lies outside.
    // Both carry a collider, so the position is the one thing that sets them apart.
    return {{"objects",
             {{{"name", "Target"}, {"components", {{{"type", "CircleCollider"}}}}},
              {{"name", "Far"},
               {"position", {3, 0, 0}},
               {"components", {{{"type", "CircleCollider"}}}}},
              {{"name", "Characters"}, {"children", characterObjects}},
              {{"name", "Hub"},
               {"active", false},
               {"components",
                {refs,
                 {{"type", "HairWashing"}, {"characters", characters}},
                 {{"type", "TowelDrag"}, {"Lices", repeated("Target", 19)}},
                 {{"type", "Combdrag"}, {"LaceBoard", "Board"}}}}},
              board}}};
}

json characterScene() {
    // Makes a button whose name is part of its data: the called method reads the character number
    // from the button's name, and no argument is passed.
    auto pick = [](const std::string& name, const std::string& method) {
        return ui(name, {{{"type", "Image"}},
                         {{"type", "Button"},
                          {"onClick",
                           {{{"target", "Controller"},
                             {"component", "characterSelection"},
                             {"method", method}}}}}});
    };
    // Two of the four buttons are wrong in themselves. "Pink" is not a number, and "2" calls
    // boyStyle for a character who is not a boy. "3" is correct, and "7" is a boy, but he is the
    // one the washing scene has no entry for.
    return {{"objects",
             {{{"name", "Controller"},
               {"active", false},
               {"components", {{{"type", "characterSelection"}}}}},
              canvas({pick("3", "SelectCharacter"), pick("Pink", "SelectCharacter"),
                      pick("7", "boyStyle"), pick("2", "boyStyle")})}}};
}

// Dress-up items: one well named, one whose name is not its index, one outside its list.
json dressUpScene() {
    // Here the index travels as the "arg" of the binding, next to the button's name, so the two
    // can disagree.
    auto item = [](const std::string& name, const std::string& method, int index) {
        return ui(name, {{{"type", "Image"}},
                         {{"type", "Button"},
                          {"onClick",
                           {{{"target", "Controller"},
                             {"component", "DressUpObj"},
                             {"method", method},
                             {"arg", index}}}}}});
    };
    // Each bad item breaks one rule and keeps the other. "Two" passes 2, which is inside its list
    // of three (0 to 2), so only the name is wrong. "5" passes 5, so the name agrees and only the
    // range is wrong.
    return {{"objects",
             {{{"name", "Controller"},
               {"active", false},
               {"components",
                {{{"type", "DressUpObj"},
                  {"BlushOns", {"shared/star", "shared/heart", "shared/coin"}},
                  {"CrownS", {"shared/star", "shared/heart", "shared/coin"}},
                  {"Lips_S", {"shared/star", "shared/heart", "shared/coin"}}}}}},
              canvas({item("1", "BlushBtns", 1), item("Two", "CrownBtns", 2),
                      item("5", "LipsBtns", 5)})}}};
}

// Plain images and texts in turn: each switch of texture is a draw call.
json busyScene() {
    json children = json::array();
    // Twelve pairs give 24 children in the order image, text, image, text. Adding all images first
    // and then all texts would leave few switches and lose the draw-call fault.
    for (int i = 0; i < 12; ++i) {
        children.push_back(ui("Box" + std::to_string(i), {{{"type", "Image"}}}));
        children.push_back(ui("Label" + std::to_string(i),
                              {{{"type", "Text"}, {"text", "Hi"}, {"color", {0, 0, 0, 1}}}}));
    }
    return {{"objects", {canvas(children)}}};
}

// Gives each test its own content folder, holding a valid characters file but no build list. A
// test must write build.json itself before it calls validate().
class ValidatorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name make the folder unique, so tests that run at the same
        // time in separate processes don't delete each other's files.
        dir_ = fs::temp_directory_path() /
               ("salon-validate-fixture-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run with the same process id may have left; on a path that
        // doesn't exist it does nothing. The folders must then be made before any file is written,
        // since ofstream doesn't create them.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scenes");
        fs::create_directories(dir_ / "prefabs");
        fs::create_directories(dir_ / "settings");
        // The stream is a temporary, so it is flushed and closed at the end of the statement and
        // the file is complete before the validator reads it. The same holds for the writers
        // below.
        std::ofstream(dir_ / "settings" / "characters.json") << charactersFile().dump(1);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the build list and then an empty scene for each name without a file. Files that exist
    // are left alone, so scenes written earlier with faults survive this call.
    void writeBuild(const std::vector<std::string>& names) {
        std::ofstream(dir_ / "build.json") << json{{"scenes", names}}.dump(1);
        for (const auto& n : names)
            if (!fs::exists(dir_ / "scenes" / (n + ".json")))
                writeScene(n, {{"objects", json::array()}});
    }
    // Replaces the file if there is one, so a scene may also be written after writeBuild.
    void writeScene(const std::string& name, const json& scene) {
        std::ofstream(dir_ / "scenes" / (name + ".json")) << scene.dump(1);
    }
    salon::validate::Report validate() {
        salon::validate::Options o;
        o.contentDir = dir_.string();
        // Each scene gets a tenth of a second, which keeps a run over some 25 scenes short.
        o.secondsPerScene = 0.1f;
        return salon::validate::run(o);
    }

    fs::path dir_;
};

// Puts each line, indented, on a row of its own for the failure messages, so a failed check shows
// the whole report.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines)
        s += "  " + l + "\n";
    return s;
}

// The baseline for the fault test: empty scenes in the right order give no line at all, so the
// lines found there come from the faults put in.
TEST_F(ValidatorFixture, CleanFixtureHasNoProblems) {
    writeBuild(kBuild);
    auto report = validate();
    ASSERT_TRUE(report.setupError.empty()) << report.setupError;
    EXPECT_TRUE(report.problems.empty()) << joined(report.problems);
    // One screen entry is reported for each scene in the build, even when the scene is empty.
    EXPECT_EQ(report.screens.size(), kBuild.size());
}

TEST_F(ValidatorFixture, EachFaultGivesExactlyOneLine) {
    std::vector<std::string> build = kBuild;
    // Both position 1 and position 2 are now wrong, yet one line is expected, for the first of
    // them.
    std::swap(build[1], build[2]); // "menu" where "GameSplash" must be
    // The last name is "DressUp", and the swap didn't touch it. The similar name "4.DressUp" stays
    // in the list and must not count as the missing one.
    build.pop_back();              // "DressUp" left out
    writeScene("menu",
               {{"objects",
                 {{{"name", "Bad"}, {"components", {{{"type", "LoadScene"}, {"speed", 3}}}}},
                  canvas({ui("Picture", {{{"type", "Image"}, {"sprite", "menu/nope"}}})}),
                  {{"name", "Music"},
                   {"components", {{{"type", "SoundSource"}, {"clip", "no_such_clip"}}}}}}}});
    writeScene("CharacterSelection_vorla", characterScene());
    writeScene("HairWashing", washingScene());
    writeScene("CardMiniGame", busyScene());
    writeScene("4.DressUp", dressUpScene());
    // The studio's hair tint has a colour for six characters only.
    json six = json::array();
    // Entries 0 to 5 serve characters 1 to 6; character 7 would need entry 6.
    for (int i = 0; i < 6; ++i)
        six.push_back({1, 0.5, 0, 1});
    writeScene("HairMaking",
               {{"objects",
                 {{{"name", "Tint"}, {"components", {{{"type", "HairTint"}, {"colors", six}}}}}}}});
    // An unfinished page: its title is the scene's name.
    writeScene(
        "SalonEntry",
        {{"objects", {canvas({ui("Title", {{{"type", "Text"}, {"text", "SalonEntry"}}})})}}});
    // A level controller with no coin bar in its scene.
    writeScene("3.HairSPA",
               {{"objects",
                 {{{"name", "Spa"}, {"active", false}, {"components", {{{"type", "SpaObj"}}}}}}}});
    // Fills in the remaining scenes, so those without a planted fault are present and empty.
    writeBuild(build);

    auto report = validate();
    ASSERT_TRUE(report.setupError.empty()) << report.setupError;
    // One expected line per fault, by a part that names where it is and what.
    const std::vector<std::string> expected = {
        "build.json: $.scenes[1]: position 1 must be \"GameSplash\", found \"menu\"",
        "build.json: $.scenes: \"DressUp\" is missing",
        "scenes/menu.json: $.objects[0].components[0].speed: unknown field \"speed\" on LoadScene",
        "scenes/menu.json: $.objects[1].children[0].components[1].sprite: missing sprite "
        "\"menu/nope\"",
        "scenes/menu.json: $.objects[2].components[0].clip: missing sound \"no_such_clip\"",
        "scene CharacterSelection_vorla, object Canvas/Pink, component Button, field onClick: "
        "button name \"Pink\" is not a decimal number (characterSelection.SelectCharacter reads "
        "it)",
        "scene HairWashing, object Hub, component References, field OilMask3: 39 usable "
        "targets, the washing needs 40",
        "scene HairWashing, object Hub, component Combdrag, field LaceBoard: 18 crawling lice "
        "on the board, the comb needs 19",
        "scene HairWashing, object Hub, component HairWashing, field characters: no entry for "
        "character 7 (stored by CharacterSelection_vorla button \"Canvas/7\")",
        "scene 4.DressUp, object Canvas/Two, component Button, field onClick: button name "
        "\"Two\" is not the item index it passes (2 to DressUpObj.CrownBtns)",
        "scene 4.DressUp, object Canvas/5, component Button, field onClick: item index 5 "
        "outside Lips_S of 3",
        "scene CardMiniGame: ",
        "scene 3.HairSPA, object Spa, component SpaObj: no CoinsHandlerObj in the scene",
        "scene CharacterSelection_vorla, object Canvas/2, component Button, field onClick: "
        "characterSelection.boyStyle stores character 2 (C2), who is not a boy",
        "scene HairWashing, object Hub, component References, field OilMask2[0]: Far at (3.00, "
        "0.00) from Characters/C2 lies outside character 2's hair outline",
        "scene HairMaking, object Tint, component HairTint, field colors: 6 entries, "
        "CharacterNumber 7 needs entry 6",
        "scene SalonEntry, object Canvas/Title, component Text, field text: shows the scene's "
        "own name",
    };
    // rfind with position 0 tests whether the line starts with the expected text, so an entry may
    // leave out the end of its line. Counting the hits catches a fault reported twice as well as
    // one not reported.
    for (const auto& e : expected) {
        int hits = 0;
        for (const auto& line : report.problems)
            if (line.rfind(e, 0) == 0) ++hits;
        EXPECT_EQ(hits, 1) << "expected one line starting with\n  " << e << "\ngot\n"
                           << joined(report.problems);
    }
    // No expected text is the start of another, so a line can match one entry at most. With one
    // hit for each of the 17 entries and 17 lines in all, there is no room for an unexpected line.
    EXPECT_EQ(report.problems.size(), expected.size()) << joined(report.problems);
    for (const auto& s : report.screens)
        if (s.scene == "CardMiniGame") {
            // The expected text for this scene ends after its name, so the figure is checked here:
            // 24 children that alternate in texture must give more than 20 draw calls.
            EXPECT_GT(s.drawCalls, 20);
        }
}

TEST_F(ValidatorFixture, UnreadableBuildIsOneLine) {
    // Valid JSON, but "scenes" is a number instead of a list. With no build order to go through,
    // the run ends with a set-up error and the list of problems stays empty.
    std::ofstream(dir_ / "build.json") << "{\"scenes\": 3}";
    auto report = validate();
    EXPECT_EQ(report.setupError, "build.json: $: expected {\"scenes\": [names in build order]}");
    EXPECT_TRUE(report.problems.empty());
}

} // namespace
