// Hierarchy: reparenting with and without the world placement, paths, sibling order and deep
// copies.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/path.h"
#include "engine/support/probes.h"

using namespace probes;
using engine::GameObject;
using engine::Ref;
using engine::Vec3;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// Builds small object trees, moves, looks up or copies their parts, and compares the result with
// values worked out by hand. Placement tests go through the transform, first setting local values
// and then reading world ones. Activation and copy tests instead read the journal, a shared list
// of lines that probe components add to, so they clear it just before the act they measure. The
// path tests run the same rules from two sides: lookups in a loaded scene, and the parser alone on
// plain text.
constexpr float kTol = 1e-4f;

void expectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kTol) << what;
    EXPECT_NEAR(a.y, b.y, kTol) << what;
    EXPECT_NEAR(a.z, b.z, kTol) << what;
}
// Maps an angle into (-180, 180], so that two spellings of one rotation compare equal: 200 becomes
// -160, and -190 becomes 170. fmod keeps the sign of its input, hence the correction on both
// sides. Rotations close to 180 make poor cases, since a tiny rounding error there can flip the
// result to the other end of the range.
float wrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

// ---- reparenting ----------------------------------------------------------------------

struct Placement {
    Vec3 position;
    float rotation; // degrees about z
    float scale;    // uniform
};
// The grandparent and the parent are given as local placements. The child is placed while it is
// still a root, so its local and world values are the same at that moment.
struct ReparentCase {
    const char* name;
    Placement grand, parent; // the new parent sits under a grandparent
    Placement child;         // the child's world placement before the move
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReparentCase. Without it a failing case is printed as raw bytes.
void PrintTo(const ReparentCase& c, std::ostream* os) { *os << c.name; }

class Reparenting : public EngineTest, public ::testing::WithParamInterface<ReparentCase> {
protected:
    static void place(GameObject& o, const Placement& p) {
        o.transform().setLocalPosition(p.position);
        o.transform().setLocalEulerAngles({0, 0, p.rotation});
        // x and y share one scale because unequal scales under a rotated parent would shear the
        // child, and a position, an angle and a scale cannot express that. z stays 1, so depths
        // add up unscaled.
        o.transform().setLocalScale({p.scale, p.scale, 1});
    }
    void expectWorld(GameObject& o, const Placement& p) {
        expectNear(o.transform().position(), p.position, "world position");
        EXPECT_NEAR(wrapDegrees(o.transform().eulerAngles().z), wrapDegrees(p.rotation), 1e-3f);
        expectNear(o.transform().lossyScale(), {p.scale, p.scale, 1}, "world scale");
    }
};

// Attaching with the flag set has to recompute the local values so that the world ones hold. In
// "Scaled" the parent is at (1, 1) with scale 2, so a child at world (5, -1) needs local position
// (2, -1) and local scale 0.5.
TEST_P(Reparenting, KeepsTheWorldPlacementBothWays) {
    const auto& c = GetParam();
    auto& grand = eng().createObject("Grand");
    auto& parent = eng().createObject("Parent", &grand);
    auto& child = eng().createObject("Child");
    place(grand, c.grand);
    place(parent, c.parent);
    place(child, c.child);

    child.setParent(&parent, true);
    EXPECT_EQ(child.parent(), &parent);
    EXPECT_EQ(child.path(), "Grand/Parent/Child");
    expectWorld(child, c.child);

    // A child of the moved object follows it without changing its local values.
    auto& leaf = eng().createObject("Leaf", &child);
    leaf.transform().setLocalPosition({1, 0, 0});
    // Taken while the child is still under the parent and compared after the child is detached.
    // Equal values show that the child's full transform survived the move, as the leaf sees the
    // world only through it.
    const Vec3 leafWorld = leaf.transform().position();

    child.setParent(nullptr, true);
    EXPECT_EQ(child.parent(), nullptr);
    expectWorld(child, c.child);
    // A root has no parent transform, so here the local position must equal the world position
    // again and hold nothing left over from the time under the parent.
    expectNear(child.transform().localPosition(), c.child.position, "local position as a root");
    expectNear(leaf.transform().position(), leafWorld, "leaf world position");
}

// With the flag off the numbers stay and the world placement changes. In "Moved" the child keeps
// local (12, 3), which under a parent at (10, 0) means world (22, 3).
TEST_P(Reparenting, WithoutKeepingTheWorldTheLocalValuesStay) {
    const auto& c = GetParam();
    auto& grand = eng().createObject("Grand");
    auto& parent = eng().createObject("Parent", &grand);
    auto& child = eng().createObject("Child");
    place(grand, c.grand);
    place(parent, c.parent);
    place(child, c.child);
    child.setParent(&parent, false);
    expectNear(child.transform().localPosition(), c.child.position, "local position");
    // Compared without wrapping, so the angle must come back as it was set: the case with 200
    // degrees fails if it reads as -160. A new case with a negative child rotation would test that
    // convention too.
    EXPECT_NEAR(child.transform().localEulerAngles().z, c.child.rotation, 1e-4f);
    const Vec3 expectedWorld =
        parent.transform().localToWorld().apply(child.transform().localPosition());
    expectNear(child.transform().position(), expectedWorld, "world through the parent");
}

// Each case adds one difficulty to the one before it or isolates one. In "Rotated" a child at
// world (0, 5) turned by 30 gets local (5, 0) and -60 under a parent turned by 90. In "Depth" the
// ancestors add up to z = 3, leaving local z = 2 for world z = 5. The names become test names, so
// they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Engine, Reparenting,
    ::testing::Values(
        ReparentCase{"Identity", {{0, 0, 0}, 0, 1}, {{0, 0, 0}, 0, 1}, {{3, 4, 0}, 0, 1}},
        ReparentCase{"Moved", {{0, 0, 0}, 0, 1}, {{10, 0, 0}, 0, 1}, {{12, 3, 0}, 0, 1}},
        ReparentCase{"Rotated", {{0, 0, 0}, 0, 1}, {{0, 0, 0}, 90, 1}, {{0, 5, 0}, 30, 1}},
        ReparentCase{"Scaled", {{0, 0, 0}, 0, 1}, {{1, 1, 0}, 0, 2}, {{5, -1, 0}, 0, 1}},
        ReparentCase{"Everything", {{0, 0, 0}, 0, 1}, {{1, 2, 0}, 45, 2}, {{3, -1, 0}, 30, 1.5f}},
        ReparentCase{
            "UnderTwoLevels", {{-2, 1, 0}, -30, 0.5f}, {{1, 2, 0}, 45, 2}, {{3, -1, 0}, 200, 3}},
        ReparentCase{"Depth", {{0, 0, 1}, 0, 1}, {{0, 0, 2}, 0, 1}, {{1, 1, 5}, 10, 1}}),
    [](const auto& p) { return std::string(p.param.name); });

class Hierarchy : public EngineTest {};

TEST_F(Hierarchy, MovingUnderAHiddenParentDisablesAndBackEnables) {
    loadScene("Main", json::parse(R"({"objects": [
        {"name": "Shown", "components": [{"type": "TProbe", "label": "S"}]},
        {"name": "Hidden", "active": false}]})"));
    // Loading already logged the probe's awake and enable. The expectations below list the whole
    // journal, so those lines have to go first.
    journal().clear();
    auto& shown = object("Shown");
    shown.setParent(&object("Hidden"));
    EXPECT_FALSE(shown.activeInHierarchy());
    // The disable arrives during setParent itself, with no frame stepped. The object's own active
    // flag is not touched; only the hidden ancestor changes the outcome, which is why moving back
    // to the root is enough to enable it again.
    EXPECT_EQ(journal(), (Lines{"S:disable"}));
    shown.setParent(nullptr);
    EXPECT_TRUE(shown.activeInHierarchy());
    EXPECT_EQ(journal(), (Lines{"S:disable", "S:enable"}));
}

// A cycle would cut the branch off from the roots and make walks up the parents endless. The
// refusal has to come before any link changes, so the path and the parent are checked again after
// both throws. An object counts as its own descendant here.
TEST_F(Hierarchy, MovingUnderItsOwnChildIsRefused) {
    auto& a = eng().createObject("A");
    auto& b = eng().createObject("B", &a);
    auto& c = eng().createObject("C", &b);
    EXPECT_THROW(a.setParent(&c), engine::ContentError);
    EXPECT_THROW(a.setParent(&a), engine::ContentError);
    EXPECT_EQ(c.path(), "A/B/C");
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_TRUE(c.isChildOf(a));
    EXPECT_FALSE(a.isChildOf(c));
}

TEST_F(Hierarchy, SiblingIndexOrdersChildren) {
    auto& row = eng().createObject("Row");
    for (const char* n : {"A", "B", "C"})
        eng().createObject(n, &row);
    // The moved child is taken out and put in at the new index, and the others shift without
    // changing their order: A, B, C becomes C, A, B.
    row.child(2).setSiblingIndex(0);
    EXPECT_EQ(row.child(0).name(), "C");
    EXPECT_EQ(row.child(1).name(), "A");
    EXPECT_EQ(row.child(2).name(), "B");
    EXPECT_EQ(eng().find("Row/B")->siblingIndex(), 2);
    // An index past the end means the last place, giving A, B, C again. Reading a child is
    // stricter: an index outside the list throws instead of being clamped.
    row.child(0).setSiblingIndex(99);
    EXPECT_EQ(row.child(2).name(), "C");
    EXPECT_THROW(row.child(3), engine::ContentError);
    EXPECT_THROW(row.child(-1), engine::ContentError);
}

// ---- paths ----------------------------------------------------------------------------

struct PathCase {
    const char* path;
    const char* found; // label of the probe found, or null
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class Paths : public EngineTest, public ::testing::WithParamInterface<PathCase> {
protected:
    // The three Slots and two Dups share names on purpose, so that only an index tells them apart.
    // Only the second Slot has a Leaf, and the labels are unique so that a case can name the exact
    // object it expects.
    void SetUp() override {
        loadScene("Main", json::parse(R"({"objects": [
            {"name": "Root", "children": [
                {"name": "Slot", "components": [{"type": "TProbe", "label": "s0"}]},
                {"name": "Slot", "components": [{"type": "TProbe", "label": "s1"}],
                 "children": [{"name": "Leaf", "components": [{"type": "TProbe", "label": "leaf"}]}]},
                {"name": "Slot", "components": [{"type": "TProbe", "label": "s2"}]},
                {"name": "Other", "components": [{"type": "TProbe", "label": "other"}]}]},
            {"name": "Dup", "components": [{"type": "TProbe", "label": "d0"}]},
            {"name": "Dup", "components": [{"type": "TProbe", "label": "d1"}]}]})"));
    }
};

TEST_P(Paths, FindResolvesNamesAndIndexes) {
    const auto& c = GetParam();
    GameObject* o = eng().find(c.path);
    // Malformed text and a well-formed path to nothing give the same answer, a null pointer and no
    // exception.
    if (!c.found) {
        EXPECT_EQ(o, nullptr);
        return;
    }
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->getComponent<TProbe>()->label, c.found);
}

// A segment without an index means index 0, and the search does not go back to try later siblings:
// "Root/Slot/Leaf" fails because the first Slot has no Leaf, although the second has one. The
// 11-digit index does not fit a 32-bit int and must be refused, not wrapped to a valid one. Empty
// segments, at either end or in the middle, match nothing.
INSTANTIATE_TEST_SUITE_P(
    Engine, Paths,
    ::testing::Values(PathCase{"Root/Slot", "s0"}, PathCase{"Root/Slot[0]", "s0"},
                      PathCase{"Root/Slot[1]", "s1"}, PathCase{"Root/Slot[2]", "s2"},
                      PathCase{"Root/Slot[3]", nullptr}, PathCase{"Root/Slot[1]/Leaf", "leaf"},
                      PathCase{"Root/Slot/Leaf", nullptr}, PathCase{"Root/Other", "other"},
                      PathCase{"Root/Slot[-1]", nullptr}, PathCase{"Root/Slot[x]", nullptr},
                      PathCase{"Root/Slot[]", nullptr}, PathCase{"Root/Slot[1", nullptr},
                      PathCase{"Root/Slot]", nullptr}, PathCase{"Root/Slot[99999999999]", nullptr},
                      PathCase{"Dup", "d0"}, PathCase{"Dup[1]", "d1"}, PathCase{"Dup[2]", nullptr},
                      PathCase{"Root/", nullptr}, PathCase{"/Root", nullptr},
                      PathCase{"Root//Slot", nullptr}, PathCase{"", nullptr},
                      PathCase{"Nope", nullptr}));

TEST_F(Paths, EveryObjectsPathFindsItAgain) {
    // A std::function because the lambda calls itself, which it does through the captured
    // reference. Comparing addresses, not names, catches a path that leads to a sibling of the
    // same name.
    std::function<void(GameObject&)> check = [&](GameObject& o) {
        EXPECT_EQ(eng().find(o.path()), &o) << o.path();
        for (auto& c : o.children())
            check(*c);
    };
    for (auto* r : eng().roots())
        check(*r);
    // The index is written for a later sibling of the same name and left out where the name is
    // unique, so paths stay short but still unambiguous.
    EXPECT_EQ(object("Root/Slot[1]/Leaf").path(), "Root/Slot[1]/Leaf");
    EXPECT_EQ(object("Root/Other").path(), "Root/Other");
    EXPECT_EQ(object("Dup[1]").path(), "Dup[1]");
    EXPECT_EQ(object("Root").findChild("Slot[2]")->getComponent<TProbe>()->label, "s2");
    EXPECT_EQ(eng().findByName("Leaf")->path(), "Root/Slot[1]/Leaf");
}

// ---- deep copies ----------------------------------------------------------------------

const json kFaceScene = json::parse(R"({"objects": [
  {"name": "Outside"},
  {"name": "Face", "components": [{"type": "TLinker", "target": "./Eye", "probe": "./Mouth",
     "list": ["./Eye", "Outside", "."],
     "onPoke": [{"target": "./Mouth", "component": "TProbe", "method": "Poke"}],
     "number": 7, "text": "hi", "offset": [1, 2, 3], "tint": "#ff000080", "numbers": [1, 2, 3],
     "picture": "face", "flag": true, "speed": 1.5}],
   "children": [{"name": "Eye", "active": false},
                {"name": "Mouth", "components": [{"type": "TProbe", "label": "m"}]}]}
]})");

class DeepCopy : public EngineTest {};

TEST_F(DeepCopy, ReferencesInsideTheCopyPointIntoTheCopy) {
    // In this scene "./Eye" starts at the object that holds the component, "." is that object
    // itself, and "Outside" is looked up from the roots. The list thus mixes references that must
    // be redirected in a copy with one that must not.
    loadScene("Main", kFaceScene);
    auto& face = object("Face");
    auto& original = *face.getComponent<TLinker>();
    ASSERT_TRUE(original.target);
    journal().clear();

    // Without a parent the copy becomes a second root of the same name, hence "Face[1]". Its probe
    // already logs as "m" when it awakes, so the field values are in place before awake runs.
    auto& copy = eng().instantiate(face);
    EXPECT_EQ(copy.path(), "Face[1]");
    EXPECT_EQ(journal(), (Lines{"m:awake", "m:enable"})) << "the copy wakes at once";
    auto& linker = *copy.getComponent<TLinker>();
    GameObject* eye = copy.findChild("Eye");
    GameObject* mouth = copy.findChild("Mouth");
    ASSERT_NE(eye, nullptr);
    ASSERT_NE(mouth, nullptr);
    EXPECT_FALSE(eye->activeSelf()) << "hidden parts stay hidden";
    EXPECT_EQ(linker.target.get(), eye);
    EXPECT_EQ(linker.probe.get(), mouth->getComponent<TProbe>());
    ASSERT_EQ(linker.list.size(), 3u);
    EXPECT_EQ(linker.list[0].get(), eye);
    EXPECT_EQ(linker.list[1].get(), &object("Outside")) << "outside references stay";
    EXPECT_EQ(linker.list[2].get(), &copy);
    EXPECT_EQ(linker.number, 7);
    EXPECT_EQ(linker.text, "hi");
    EXPECT_EQ(linker.offset, (Vec3{1, 2, 3}));
    // The last two hex digits of "#ff000080" are the alpha: 0x80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(linker.tint.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(linker.numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(linker.picture.name, "face");
    EXPECT_TRUE(linker.flag);
    EXPECT_FLOAT_EQ(linker.speed, 1.5f);

    // Bindings follow the copy too.
    mouth->getComponent<TProbe>()->label = "copy";
    // The copy's probe now has another label, so the journal can tell which of the two Mouths a
    // binding reached.
    journal().clear();
    linker.onPoke.invoke();
    original.onPoke.invoke();
    EXPECT_EQ(journal(), (Lines{"copy:poke", "m:poke"}));

    // The copy is its own: changing one leaves the other.
    original.number = 8;
    original.list.clear();
    EXPECT_EQ(linker.number, 7);
    EXPECT_EQ(linker.list.size(), 3u);
    journal().clear();
    eng().step(0.1f);
    // No frame has run since the load, so the original has not started either. Both start in this
    // one step, the original first.
    EXPECT_EQ(notes("start"), (Lines{"m:start", "copy:start"}));
}

TEST_F(DeepCopy, CopyUnderAParentKeepsLocalPlacementAndHiddenCopiesSleep) {
    loadScene("Main", kFaceScene);
    auto& face = object("Face");
    face.transform().setLocalPosition({2, 3, 0});
    auto& outside = object("Outside");
    outside.transform().setLocalPosition({10, 0, 0});
    // The local position is copied unchanged and then read through the new parent: (2, 3) under
    // (10, 0) gives world (12, 3). The path has no index because this is the only Face under
    // Outside.
    auto& copy = eng().instantiate(face, &outside);
    EXPECT_EQ(copy.path(), "Outside/Face");
    expectNear(copy.transform().localPosition(), {2, 3, 0}, "local position");
    expectNear(copy.transform().position(), {12, 3, 0}, "world position");

    // The copy takes over the active flag, so a copy of a hidden object sleeps: its components get
    // no call until it is first shown, and then awake comes before enable. The journal is cleared
    // after hiding, as that logs a disable of its own.
    face.setActive(false);
    journal().clear();
    auto& sleeping = eng().instantiate(face);
    EXPECT_FALSE(sleeping.activeSelf());
    EXPECT_TRUE(journal().empty());
    sleeping.setActive(true);
    EXPECT_EQ(journal(), (Lines{"m:awake", "m:enable"}));
}

TEST_F(DeepCopy, ReferenceToAGoneObjectCopiesAsUnset) {
    loadScene("Main", kFaceScene);
    auto& linker = component<TLinker>("Face");
    Ref<GameObject> outside = &object("Outside");
    // The handles turn false at once, without a step. The dead entry keeps its place in the list,
    // so in the copy index 1 is unset while index 0 still holds its own reference.
    eng().destroyImmediate(object("Outside"));
    ASSERT_FALSE(outside);
    ASSERT_FALSE(linker.list[1]);
    auto& copy = eng().instantiate(object("Face"));
    EXPECT_FALSE(copy.getComponent<TLinker>()->list[1]);
    EXPECT_TRUE(copy.getComponent<TLinker>()->list[0]);
}

// ---- paths and dead references --------------------------------------------------------

TEST(PathText, OneReaderForNamesAndIndexes) {
    // Exercises the parser on text alone, with no scene. A missing index reads as 0, and one bad
    // segment refuses the whole path, as in "Ok/Bad[1.5]".
    struct Case {
        const char* path;
        std::vector<std::pair<std::string, int>> segments; // empty: refused
    };
    const Case cases[] = {
        {"Canvas", {{"Canvas", 0}}},
        {"Canvas/Drops[2]/Drop", {{"Canvas", 0}, {"Drops", 2}, {"Drop", 0}}},
        {"A[0]/B[10]", {{"A", 0}, {"B", 10}}},
        {"Odd[name", {{"Odd[name", 0}}}, // a bracket inside a name is part of it
        {"Bad]", {}},
        {"Bad[-1]", {}},
        {"Bad[x]", {}},
        {"Ok/Bad[1.5]", {}},
    };
    for (const Case& c : cases) {
        std::vector<engine::path::Segment> out;
        std::string why;
        const bool ok = engine::path::parse(c.path, out, &why);
        EXPECT_EQ(ok, !c.segments.empty()) << c.path;
        if (!ok) {
            EXPECT_NE(why.find("path segment"), std::string::npos) << why;
            continue;
        }
        // An ASSERT, because the loop below indexes both lists and must not run when their lengths
        // differ.
        ASSERT_EQ(out.size(), c.segments.size()) << c.path;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].name, c.segments[i].first) << c.path;
            EXPECT_EQ(out[i].index, c.segments[i].second) << c.path;
        }
    }
}

TEST_F(Hierarchy, ADeadReferenceNamesTheFieldThatHoldsIt) {
    loadScene("Main", json::parse(R"({"objects": [{"name": "Holder"}, {"name": "Gone"}]})"));
    auto& linker = object("Holder").addComponent<TLinker>();
    // Two set entries come first so that the empty one sits at index 2 and the message has to give
    // the right number. target and probe are left as they were created, unset.
    linker.list = {&object("Gone"), &object("Gone"), nullptr};
    // Returns the text of the ContentError, or "no error" if nothing was thrown, so that a missing
    // throw shows up as a plain string mismatch. Other exception types pass through and fail the
    // test.
    auto messageOf = [](auto&& fn) {
        try {
            fn();
        } catch (const engine::ContentError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(messageOf([&] { linker.target->setActive(true); }),
              "target is not set or is gone (TLinker on Holder)");
    EXPECT_EQ(messageOf([&] { linker.list[2]->setActive(true); }),
              "list[2] is not set or is gone (TLinker on Holder)");
    EXPECT_EQ(messageOf([&] { linker.probe->gameObject(); }),
              "probe is not set or is gone (TLinker on Holder)");
    // The copy lives in a local variable and belongs to no component, so it must not carry the
    // field name along from where it was copied.
    const Ref<GameObject> copy = linker.target;
    EXPECT_EQ(messageOf([&] { copy->setActive(true); }),
              "reference to GameObject is not set or its target is gone")
        << "a copy outside any field names its type";
}

} // namespace
