// Scene files: validation of a whole file at once, prefab instances with overrides, layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/loader.h"
#include "engine/support/probes.h"

using namespace probes;
using engine::GameObject;
using engine::Vec3;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// Builds small scene files from JSON text through the engine's loader, then checks the reported
// error lines and the objects that came to life. The fixture registers a handful of prefabs before
// a test runs, and its build() hands a parsed file to a SceneLoader, wakes the resulting roots and
// returns errors and roots together. Objects land in the engine shared by the fixture, so a second
// build() in one test can refer to objects of the first. Parameterised fixtures derived from it
// feed tables of broken files, layouts and bad layouts through the same path. Error texts are
// compared word for word, so rewording a loader message means changing the tables here too.
class Loader : public EngineTest {
protected:
    void SetUp() override {
        auto& s = eng().scenes();
        // The linker names its target starting from the prefab's own root and its probe by a path
        // relative to itself. Both forms have to keep working when an instance gets another name.
        s.registerPrefab("louse", json::parse(R"({"objects": [{"name": "Louse", "tag": "louse",
            "components": [{"type": "TProbe", "label": "body", "value": 1},
                           {"type": "TLinker", "target": "Louse/Eye", "probe": "./Eye/Pupil"}],
            "children": [{"name": "Eye", "children": [
                {"name": "Pupil", "components": [{"type": "TProbe", "label": "pupil"}]}]}]}]})"));
        // The self-reference sits two levels down, so the loader can build Loop and Inner before
        // it meets the cycle.
        s.registerPrefab("loop", json::parse(R"({"objects": [{"name": "Loop",
            "children": [{"name": "Inner", "children": [{"prefab": "loop"}]}]}]})"));
        // These two include each other and have no "objects" wrapper: the file is the object
        // itself. That is why the error path in pong.json starts at $.children and not at
        // $.objects[0].
        s.registerPrefab("ping",
                         json::parse(R"({"name": "Ping", "children": [{"prefab": "pong"}]})"));
        s.registerPrefab("pong",
                         json::parse(R"({"name": "Pong", "children": [{"prefab": "ping"}]})"));
        // Sets a label but no value, so a test can tell what came from the prefab from what a
        // layout entry added.
        s.registerPrefab("spot", json::parse(R"({"objects": [{"name": "Spot",
            "components": [{"type": "TProbe", "label": "spot"}]}]})"));
        // One misspelt field, one good binding and one binding to an object that does not exist.
        // The errors must name prefabs/typo.json, and the good binding must survive next to the
        // bad one.
        s.registerPrefab("typo", json::parse(R"({"objects": [{"name": "Typo",
            "components": [{"type": "TProbe", "valeu": 3},
                           {"type": "TLinker", "onPoke": [{"target": "Typo", "method": "Poke"},
                                                          {"target": "Nowhere", "method": "Poke"}]}]}]})"));
    }
    engine::LoadResult build(const json& file) {
        // The loader gets prefabs through a callback by name, which here reads the ones registered
        // in SetUp.
        engine::SceneLoader loader(
            eng(), [this](const std::string& n) { return eng().scenes().prefabFile(n); });
        // The second argument is just the label that opens the error lines; no such file is read.
        auto r = loader.build(file, "scenes/Test.json");
        eng().runSceneAwake(r.roots);
        return r;
    }
};

TEST_F(Loader, ReportsEveryProblemOfAFileAtOnceAndLoadsTheRest) {
    // Makes "face" the one known sprite and "pop" the one known name for other asset kinds. So
    // "nopic" and "beep" below are missing, while the object Fine finds both of its assets.
    engine::assets::setLookup([](engine::AssetKind kind, const std::string& name) {
        return kind == engine::AssetKind::Sprite ? name == "face" : name == "pop";
    });
    // Nine entries, with mistakes at different stages: unknown types and keys, wrong shapes,
    // prefab cycles, and field values that fail when converted or looked up. The last entry is
    // correct and refers back to A, which is itself partly broken.
    const json file = json::parse(R"({"objects": [
      {"name": "A", "components": [{"type": "Nope"},
                                   {"type": "TProbe", "lable": "x", "value": "seven"}]},
      {"name": "B", "components": [{"type": "TLinker", "target": "Missing/Path",
          "picture": "nopic", "sound": "beep", "tint": "red", "numbers": [1, "two", 3.5],
          "offset": [1], "flag": 2, "speed": "fast", "text": 5, "number": 3000000000,
          "probe": "B", "list": ["A", "Gone"],
          "onPoke": [{"target": "A", "component": "TProbe", "method": "Nope"}]}]},
      {"prefab": "loop"},
      {"prefab": "unknown"},
      {"name": "C", "position": "here", "colour": 1, "active": "yes", "scale": [1, "x"]},
      5,
      {"prefab": "ping"},
      {"prefab": "typo"},
      {"name": "Fine", "rotation": 30, "components": [{"type": "TProbe", "label": "ok"},
          {"type": "TLinker", "picture": "face", "sound": "pop", "target": "A", "list": ["A", "Fine"]}]}
    ]})");
    auto r = build(file);
    // Problems inside a prefab carry the prefab's file and a path within it, not the place in the
    // scene that used it. In "numbers" and "list" the path ends with the index of the bad element,
    // as in numbers[1] for "two". The value 3000000000 is a whole number but exceeds 2147483647,
    // so it gets the 32-bit message.
    const Lines expected = {
        "scenes/Test.json: $.objects[0].components[0].type: unknown component \"Nope\"",
        "scenes/Test.json: $.objects[0].components[1].lable: unknown field \"lable\" on TProbe",
        "prefabs/loop.json: $.objects[0].children[0].children[0].prefab: prefab \"loop\" "
        "contains itself",
        "scenes/Test.json: $.objects[3].prefab: unknown prefab \"unknown\"",
        "scenes/Test.json: $.objects[4].active: expected true or false",
        "scenes/Test.json: $.objects[4].position: expected [x, y] or [x, y, z]",
        "scenes/Test.json: $.objects[4].scale: expected a number or [x, y] or [x, y, z]",
        "scenes/Test.json: $.objects[4].colour: unknown key \"colour\"",
        "scenes/Test.json: $.objects[5]: expected an object",
        "prefabs/pong.json: $.children[0].prefab: prefab \"ping\" contains itself",
        "prefabs/typo.json: $.objects[0].components[0].valeu: unknown field \"valeu\" on TProbe",
        "prefabs/typo.json: $.objects[0].components[1].onPoke[1]: missing binding target "
        "\"Nowhere\" (the binding is left out)",
        "scenes/Test.json: $.objects[0].components[1].value: expected an integer, got \"seven\"",
        "scenes/Test.json: $.objects[1].components[0].flag: expected true or false, got 2",
        "scenes/Test.json: $.objects[1].components[0].list[1]: missing reference \"Gone\"",
        "scenes/Test.json: $.objects[1].components[0].number: expected a 32-bit integer, got "
        "3000000000",
        "scenes/Test.json: $.objects[1].components[0].numbers[1]: expected an integer, got \"two\"",
        "scenes/Test.json: $.objects[1].components[0].offset: expected a vector [x, y] or [x, y, "
        "z], got [1]",
        "scenes/Test.json: $.objects[1].components[0].onPoke[0]: binding method TProbe.Nope does "
        "not "
        "exist (the binding is left out)",
        "scenes/Test.json: $.objects[1].components[0].picture: missing sprite \"nopic\"",
        "scenes/Test.json: $.objects[1].components[0].probe: object \"B\" has no TProbe",
        "scenes/Test.json: $.objects[1].components[0].sound: missing sound \"beep\"",
        "scenes/Test.json: $.objects[1].components[0].speed: expected a number, got \"fast\"",
        "scenes/Test.json: $.objects[1].components[0].target: missing reference \"Missing/Path\"",
        "scenes/Test.json: $.objects[1].components[0].text: expected a string, got 5",
        "scenes/Test.json: $.objects[1].components[0].tint: expected a colour \"#rrggbb\" or "
        "\"#rrggbbaa\", got \"red\"",
    };
    // Sorting both sides makes the order of reporting irrelevant here, yet a repeated or missing
    // line still fails because the lengths would differ.
    Lines got = r.errors, want = expected;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);

    // What could be loaded is there.
    ASSERT_NE(eng().find("Fine"), nullptr);
    EXPECT_EQ(component<TProbe>("Fine").label, "ok");
    EXPECT_FLOAT_EQ(object("Fine").transform().localEulerAngles().z, 30);
    auto& fine = component<TLinker>("Fine");
    EXPECT_EQ(fine.target.get(), &object("A"));
    EXPECT_EQ(fine.picture.name, "face");
    ASSERT_EQ(fine.list.size(), 2u);
    EXPECT_EQ(fine.list[1].get(), &object("Fine"));
    // The misspelt "lable" is not applied to anything, so the label still has its default "?".
    EXPECT_EQ(component<TProbe>("A").label, "?");
    EXPECT_NE(eng().find("B"), nullptr);
    // A cycle cuts off just the nested instance; the outer Loop and its child remain.
    EXPECT_NE(eng().find("Loop/Inner"), nullptr);
    EXPECT_NE(eng().find("C"), nullptr);
    // "active": "yes" is reported and then ignored, which leaves the object active.
    EXPECT_TRUE(object("C").activeSelf());
    // Nine entries minus the unknown prefab and the bare number 5 leaves seven roots. Broken
    // components or fields do not cost an object its place.
    EXPECT_EQ(r.roots.size(), 7u);
    EXPECT_EQ(component<TLinker>("Typo").onPoke.bindings.size(), 1u) << "the good binding stays";
    for (auto* root : r.roots)
        EXPECT_TRUE(eng().isLive(*root));
}

TEST_F(Loader, SceneLoadLogsEachProblemAsOneContentErrorLine) {
    // Empties the log first, so that lines from earlier work cannot mix with those of this load.
    engine::log::clear();
    loadScene("Broken", json::parse(R"({"objects": [
        {"name": "A", "components": [{"type": "Nope"}, {"type": "TProbe", "value": true}]},
        {"name": "B", "children": {"name": "C"}}]})"));
    // The order matters here, unlike in the test above. The bad value on objects[0] comes after
    // the bad children of objects[1], because the loader goes through the structure of the whole
    // file before it fills in component fields. The value true is refused for an integer field,
    // although 1 is accepted for a boolean one further down.
    EXPECT_EQ(contentErrors(),
              (Lines{"content error: scenes/Broken.json: $.objects[0].components[0].type: unknown "
                     "component \"Nope\"",
                     "content error: scenes/Broken.json: $.objects[1].children: expected a list",
                     "content error: scenes/Broken.json: $.objects[0].components[1].value: "
                     "expected an integer, got true"}));
    // A scene with content errors still becomes the active one, with whatever could be built.
    EXPECT_EQ(eng().scenes().activeName(), "Broken");
    EXPECT_NE(eng().find("B"), nullptr);
}

struct FileCase {
    const char* name;
    const char* file;
    // The complete message, including the file label that build() passes in.
    std::string error;
};
// GoogleTest finds this overload by argument type and prints the case name on failure instead of
// the raw bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class LoaderFiles : public Loader, public ::testing::WithParamInterface<FileCase> {};

// When the top level has the wrong shape there is nothing to recover, so the result is a single
// error at $ and no roots. Waking an empty list of roots must also work, since build() does it
// regardless.
TEST_P(LoaderFiles, WholeFileProblemsAreOneError) {
    auto r = build(json::parse(GetParam().file));
    EXPECT_EQ(r.errors, (Lines{GetParam().error}));
    EXPECT_TRUE(r.roots.empty());
}

// The closing lambda turns the case name into part of the test name, so names must be unique
// within the table and use letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Engine, LoaderFiles,
    ::testing::Values(
        FileCase{"NotAnObject", "[1, 2]",
                 "scenes/Test.json: $: a scene file is {\"objects\": [...]}"},
        FileCase{"NoObjects", "{}", "scenes/Test.json: $: a scene file is {\"objects\": [...]}"},
        FileCase{"ObjectsNotAList", R"({"objects": {"a": 1}})",
                 "scenes/Test.json: $: a scene file is {\"objects\": [...]}"},
        FileCase{"Null", "null", "scenes/Test.json: $: a scene file is {\"objects\": [...]}"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Loader, PrefabInstancesTakeOverridesAndKeepTheirOwnReferences) {
    // Override keys are paths from the instance's root, without its name: "Eye/Pupil", not
    // "L1/Eye/Pupil". The second entry uses the same prefab untouched, to show that the overrides
    // of the first do not leak into it.
    auto r = build(json::parse(R"({"objects": [
      {"prefab": "louse", "name": "L1", "position": [1, 2], "tag": "special",
       "components": [{"type": "TProbe", "value": 5}],
       "overrides": {"Eye/Pupil": {"active": false, "components": [{"type": "TProbe", "label": "sleepy"}]},
                     "Eye": {"position": [0, 1, -1]},
                     "Eye/Nope": {}}},
      {"prefab": "louse"}
    ]})"));
    // A wrong override path is reported even when its body is empty, and the remaining overrides
    // still apply.
    EXPECT_EQ(r.errors, (Lines{"scenes/Test.json: $.objects[0].overrides.\"Eye/Nope\": no object "
                               "\"Eye/Nope\" inside the prefab"}));
    auto& l1 = object("L1");
    EXPECT_EQ(l1.tag(), "special");
    EXPECT_EQ(l1.transform().localPosition(), (Vec3{1, 2, 0}));
    ASSERT_EQ(l1.getComponents<TProbe>().size(), 1u) << "instance components merge by type";
    // The merge works field by field: the label "body" comes from the prefab, while the value goes
    // from 1 to the instance's 5.
    EXPECT_EQ(component<TProbe>("L1").label, "body");
    EXPECT_EQ(component<TProbe>("L1").value, 5);
    EXPECT_FALSE(object("L1/Eye/Pupil").activeSelf());
    EXPECT_EQ(component<TProbe>("L1/Eye/Pupil").label, "sleepy");
    EXPECT_EQ(object("L1/Eye").transform().localPosition(), (Vec3{0, 1, -1}));

    auto& plain = object("Louse");
    EXPECT_EQ(plain.tag(), "louse");
    EXPECT_EQ(component<TProbe>("Louse").value, 1);
    EXPECT_TRUE(object("Louse/Eye/Pupil").activeSelf());
    EXPECT_EQ(component<TProbe>("Louse/Eye/Pupil").label, "pupil");

    // Paths inside a prefab resolve inside its own instance.
    EXPECT_EQ(component<TLinker>("L1").target.get(), &object("L1/Eye"));
    // The prefab says "Louse/Eye", and in L1 that still means L1/Eye although no object there is
    // called Louse. A lookup by global name would give both instances the Eye of the second one.
    EXPECT_EQ(component<TLinker>("Louse").target.get(), &object("Louse/Eye"));
    EXPECT_EQ(component<TLinker>("L1").probe.get(), &component<TProbe>("L1/Eye/Pupil"));
    EXPECT_EQ(component<TLinker>("Louse").probe.get(), &component<TProbe>("Louse/Eye/Pupil"));
}

TEST_F(Loader, ReferencesByRelativeAbsoluteAndIndexedPaths) {
    // Seen from Here, ".." is the second Slot and "../.." is Row. Two siblings share the name
    // Slot, so an index starting at 0 picks one: Slot[1] is the parent of Here. "Later" is
    // declared after the object that refers to it, so references have to be resolved once the
    // whole tree exists.
    auto r = build(json::parse(R"({"objects": [
      {"name": "Row", "children": [{"name": "Slot"}, {"name": "Slot", "children": [
          {"name": "Here", "components": [{"type": "TLinker", "target": "..",
              "list": [".", "../..", "../../Slot[0]", "./", "Row/Slot[1]/Here", "Later", "../Slot"]}]}]}]},
      {"name": "Later"}
    ]})"));
    // One error for the whole list. The "../Slot" at the end would ask for a Slot below the second
    // Slot, whose only child is Here, but no line is expected for it after the failure at index 3.
    EXPECT_EQ(r.errors,
              (Lines{"scenes/Test.json: $.objects[0].children[1].children[0].components[0]"
                     ".list[3]: missing reference \"./\""}));
    auto& l = component<TLinker>("Row/Slot[1]/Here");
    EXPECT_EQ(l.target.get(), &object("Row/Slot[1]"));
    ASSERT_EQ(l.list.size(), 0u) << "a list with a bad element is left as it was";
    // Row and Later come from the previous build and are still alive, so a new file can refer to
    // objects outside itself.
    r = build(json::parse(R"({"objects": [
      {"name": "X", "components": [{"type": "TLinker",
          "list": [".", "Row", "Row/Slot[0]", "Later", "X"]}]}]})"));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    auto& x = component<TLinker>("X");
    ASSERT_EQ(x.list.size(), 5u);
    EXPECT_EQ(x.list[0].get(), &object("X"));
    EXPECT_EQ(x.list[1].get(), &object("Row"));
    EXPECT_EQ(x.list[2].get(), &object("Row/Slot[0]"));
}

// ---- layouts --------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    const char* desc; // one entry of "objects"
    // Runs parallel to positions: entry i of both describes root i, and the two lists must have
    // the same length.
    Lines names;
    std::vector<Vec3> positions;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layouts : public Loader, public ::testing::WithParamInterface<LayoutCase> {};

// Ring angles run counterclockwise in degrees. A full ring divides by the count: four items from
// startAngle 0 are 90 degrees apart, so R1 is at (1, 1 + 2). An arc includes both ends and divides
// by count - 1: 180 degrees over three items also gives steps of 90. Without startAngle the first
// item is at the top, and radiusY stretches the height, hence (0, 2) for R0.
TEST_P(Layouts, PlaceInstancesNamedByIndex) {
    const auto& c = GetParam();
    auto r = build(json::parse(std::string(R"({"objects": [)") + c.desc + "]}"));
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
    // Stops the test on a wrong count, because the loop below indexes roots by the number of
    // names.
    ASSERT_EQ(r.roots.size(), c.names.size());
    for (size_t i = 0; i < c.names.size(); ++i) {
        EXPECT_EQ(r.roots[i]->name(), c.names[i]);
        const Vec3 p = r.roots[i]->transform().localPosition();
        // Positions on a ring come from sines and cosines, so an exact comparison would fail on
        // rounding.
        EXPECT_NEAR(p.x, c.positions[i].x, 1e-4f) << c.names[i];
        EXPECT_NEAR(p.y, c.positions[i].y, 1e-4f) << c.names[i];
        EXPECT_NEAR(p.z, c.positions[i].z, 1e-4f) << c.names[i];
        // Shows that the prefab or template was really built in each place, not just an empty
        // named object.
        EXPECT_NE(r.roots[i]->getComponent<TProbe>(), nullptr);
    }
}

// A row divides by count - 1, so Dot1 of three lies halfway at (2, 1), and a row of one stays at
// "from". Without a name pattern the instance is called by its bare index. Grids fill row by row
// with y going down: Cell4 is column 1, row 1, so (1 + 1, 0 - 2). A count below columns times rows
// drops the last cells. The polyline is 4 long, so five items are 1 apart along it, and P3 sits 1
// past the corner at (2, 1). A count of 0 is valid and builds nothing.
INSTANTIATE_TEST_SUITE_P(
    Engine, Layouts,
    ::testing::Values(
        LayoutCase{"Row",
                   R"({"layout": {"kind": "row", "from": [0, 0], "to": [4, 2], "count": 3},
                       "prefab": "spot", "name": "Dot{i}"})",
                   {"Dot0", "Dot1", "Dot2"},
                   {{0, 0, 0}, {2, 1, 0}, {4, 2, 0}}},
        LayoutCase{"RowOfOne",
                   R"({"layout": {"kind": "row", "from": [1, 1], "to": [4, 2], "count": 1},
                       "prefab": "spot"})",
                   {"0"},
                   {{1, 1, 0}}},
        LayoutCase{"Grid",
                   R"({"layout": {"kind": "grid", "origin": [1, 0], "columns": 3, "rows": 2,
                       "spacing": [1, 2]}, "template": {"name": "Cell{i}",
                       "components": [{"type": "TProbe"}]}})",
                   {"Cell0", "Cell1", "Cell2", "Cell3", "Cell4", "Cell5"},
                   {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, -2, 0}, {2, -2, 0}, {3, -2, 0}}},
        LayoutCase{"GridCut",
                   R"({"layout": {"kind": "grid", "columns": 2, "rows": 2, "count": 3},
                       "prefab": "spot", "name": "G{i}"})",
                   {"G0", "G1", "G2"},
                   {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}}},
        LayoutCase{"Ring",
                   R"({"layout": {"kind": "ring", "center": [1, 1], "radius": 2, "count": 4,
                       "startAngle": 0}, "prefab": "spot", "name": "R{i}"})",
                   {"R0", "R1", "R2", "R3"},
                   {{3, 1, 0}, {1, 3, 0}, {-1, 1, 0}, {1, -1, 0}}},
        LayoutCase{"RingFromTheTop",
                   R"({"layout": {"kind": "ring", "radius": 1, "radiusY": 2, "count": 2},
                       "prefab": "spot", "name": "R{i}"})",
                   {"R0", "R1"},
                   {{0, 2, 0}, {0, -2, 0}}},
        LayoutCase{"Arc",
                   R"({"layout": {"kind": "ring", "radius": 1, "count": 3, "startAngle": 0,
                       "arc": 180}, "prefab": "spot", "name": "A{i}"})",
                   {"A0", "A1", "A2"},
                   {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}},
        LayoutCase{"Polyline",
                   R"({"layout": {"kind": "polyline", "points": [[0, 0], [2, 0], [2, 2]],
                       "count": 5}, "prefab": "spot", "name": "P{i}"})",
                   {"P0", "P1", "P2", "P3", "P4"},
                   {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}}},
        LayoutCase{"Points",
                   R"({"layout": {"kind": "points", "points": [[1, 1], [2, 2], [3, 3, 1]]},
                       "prefab": "spot", "name": "Pt{i}"})",
                   {"Pt0", "Pt1", "Pt2"},
                   {{1, 1, 0}, {2, 2, 0}, {3, 3, 1}}},
        LayoutCase{"NameWithTheIndexTwice",
                   R"({"layout": {"kind": "points", "points": [[0, 0], [1, 0]]},
                       "prefab": "spot", "name": "{i}-{i}"})",
                   {"0-0", "1-1"},
                   {{0, 0, 0}, {1, 0, 0}}},
        LayoutCase{
            "Empty", R"({"layout": {"kind": "row", "count": 0}, "prefab": "spot"})", {}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Loader, LayoutInstancesShareTheirSpecsExtras) {
    // Keys next to "layout" act like overrides on an ordinary prefab instance and apply to both
    // copies. A single number for scale fills x, y and z.
    auto r = build(json::parse(R"({"objects": [{"name": "Board", "children": [
      {"layout": {"kind": "row", "from": [0, 0], "to": [1, 0], "count": 2}, "prefab": "spot",
       "name": "S{i}", "tag": "target", "scale": 2, "components": [{"type": "TProbe", "value": 9}]}]}]})"));
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(object("Board").childCount(), 2);
    for (const char* p : {"Board/S0", "Board/S1"}) {
        EXPECT_EQ(object(p).tag(), "target");
        EXPECT_EQ(object(p).transform().localScale(), (Vec3{2, 2, 2}));
        EXPECT_EQ(component<TProbe>(p).value, 9);
        EXPECT_EQ(component<TProbe>(p).label, "spot");
    }
}

struct BadLayoutCase {
    const char* name;
    const char* desc;
    // Only the part after "$.objects[0]", so it starts with a dot for a nested key or with a colon
    // for the entry itself.
    std::string error;
};
void PrintTo(const BadLayoutCase& c, std::ostream* os) { *os << c.name; }

class BadLayouts : public Loader, public ::testing::WithParamInterface<BadLayoutCase> {};

TEST_P(BadLayouts, AreOneErrorAndBuildNothing) {
    auto r = build(json::parse(std::string(R"({"objects": [)") + GetParam().desc + "]}"));
    // Must stop here on a mismatch, since errors[0] is read next.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "scenes/Test.json: $.objects[0]" + GetParam().error);
    EXPECT_EQ(eng().objectCount(), 0u);
}

// Counts are checked before anything is placed. 1e12 is refused as out of range instead of being
// narrowed to an int, and 2.5 is refused instead of rounded. A grid needs a check on the product
// as well: 10000 columns and 10000 rows are each within range but make 100000000 cells.
INSTANTIATE_TEST_SUITE_P(
    Engine, BadLayouts,
    ::testing::Values(
        BadLayoutCase{"UnknownKind",
                      R"({"layout": {"kind": "spiral", "count": 2}, "prefab": "spot"})",
                      ".layout.kind: unknown layout \"spiral\""},
        BadLayoutCase{"NoKind", R"({"layout": {"count": 2}, "prefab": "spot"})",
                      ".layout: a layout needs a \"kind\" (row, grid, ring, polyline, points)"},
        BadLayoutCase{"NoPrefabOrTemplate", R"({"layout": {"kind": "row", "count": 2}})",
                      ": a layout needs a \"prefab\" or a \"template\""},
        BadLayoutCase{"NegativeCount",
                      R"({"layout": {"kind": "row", "count": -3}, "prefab": "spot"})",
                      ".layout.count: expected a whole number from 0 to 10000"},
        BadLayoutCase{"HugeCount",
                      R"({"layout": {"kind": "row", "count": 1e12}, "prefab": "spot"})",
                      ".layout.count: expected a whole number from 0 to 10000"},
        BadLayoutCase{"FractionalCount",
                      R"({"layout": {"kind": "ring", "count": 2.5}, "prefab": "spot"})",
                      ".layout.count: expected a whole number from 0 to 10000"},
        BadLayoutCase{"CountText", R"({"layout": {"kind": "row", "count": "3"}, "prefab": "spot"})",
                      ".layout.count: expected a number"},
        BadLayoutCase{"NoColumns",
                      R"({"layout": {"kind": "grid", "columns": 0, "rows": 2}, "prefab": "spot"})",
                      ".layout.columns: expected a whole number from 1 to 10000"},
        BadLayoutCase{
            "HugeGrid",
            R"({"layout": {"kind": "grid", "columns": 10000, "rows": 10000}, "prefab": "spot"})",
            ".layout: a grid of more than 10000 cells"},
        BadLayoutCase{"PolylineWithoutPoints",
                      R"({"layout": {"kind": "polyline", "count": 2}, "prefab": "spot"})",
                      ".layout.points: expected a list of points"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Loader, DeepNestingIsRefusedNotOverflowed) {
    json leaf = json::object({{"name", "Leaf"}});
    json cur = leaf;
    // Wraps from the inside out, so the leaf ends up below 200 parents and the file is 201 levels
    // deep.
    for (int i = 0; i < 200; ++i)
        cur = json::object({{"name", "N"}, {"children", json::array({cur})}});
    auto r = build(json::object({{"objects", json::array({cur})}}));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("nested deeper than 64 levels"), std::string::npos);
    // The first 64 levels are kept, and the cut at the next one gives a single error, not one for
    // each level below it.
    EXPECT_EQ(eng().objectCount(), 64u);
}

TEST_F(Loader, NestedLayoutsStopAtTheObjectBudget) {
    // Both layouts respect their own limit of 10000, but together they ask for 10000 * (1 + 10000)
    // = 100010000 objects. Only a budget shared by the whole build can stop that.
    auto r = build(json::parse(R"({"objects": [{"layout": {"kind": "row", "count": 10000},
        "template": {"name": "Outer", "children": [{"layout": {"kind": "row", "count": 10000},
        "template": {"name": "Inner"}}]}}]})"));
    // Hitting the budget must end the work with one message; an error per refused object would
    // itself run into millions of lines.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("more than 20000 objects"), std::string::npos);
    EXPECT_EQ(eng().objectCount(), 20000u);
}

TEST_F(Loader, FieldValuesOfEveryKind) {
    // Accepted without complaint: 1 for a boolean, a vector given as an object without y, a colour
    // as three numbers, an empty list, and null for an asset or a reference.
    auto r = build(json::parse(R"({"objects": [{"name": "V", "components": [{"type": "TLinker",
        "number": -12, "speed": 2.5, "flag": 1, "text": "héllo", "offset": {"x": 1, "z": 3},
        "tint": [0.5, 0.25, 1], "numbers": [], "picture": null, "target": null,
        "onPoke": [{"target": "V", "method": "Poke"},
                   {"target": "V", "component": "TLinker", "method": "Nope"}]}]}]})"));
    // A binding without a component is checked when it runs: any component may have it.
    EXPECT_EQ(r.errors, (Lines{"scenes/Test.json: $.objects[0].components[0].onPoke[1]: binding "
                               "method TLinker.Nope does not exist (the binding is left out)"}));
    // 4.0 counts as an integer because it has no fractional part. "enabled" is set like a field,
    // although it belongs to components in general.
    r = build(json::parse(R"({"objects": [{"name": "W", "components": [{"type": "TLinker",
        "number": 4.0, "tint": "#0080ffcc", "offset": [1, 2], "enabled": false,
        "onPoke": [{"target": "W", "method": "Poke", "arg": 3}]}]}]})"));
    EXPECT_TRUE(r.errors.empty());
    auto& w = component<TLinker>("W");
    EXPECT_EQ(w.number, 4);
    // Hex pairs are read in the order red, green, blue, alpha and divided by 255: 80 is 128 for
    // green, and cc is 204 for alpha.
    EXPECT_NEAR(w.tint.g, 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(w.tint.a, 204 / 255.0f, 1e-6f);
    EXPECT_EQ(w.offset, (Vec3{1, 2, 0}));
    EXPECT_FALSE(w.enabled());
    ASSERT_EQ(w.onPoke.bindings.size(), 1u);
    EXPECT_EQ(w.onPoke.bindings[0].arg.toInt(), 3);
}

} // namespace
