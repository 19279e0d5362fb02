// Who is dressed, for every way into a dress-up scene: the studio's carried character, the
// braiding's Next with the saved character number, a scene opened directly, and a stale
// flag meeting a carried character. Each row: who is dressed and shown, what the clean-up
// removes, and the lines logged.
#include <gtest/gtest.h>

#include "dressup/support/dressup_fixture.h"
#include "game/studio/making_manager.h"

using namespace dresstest;

namespace {

// Direct is the one way that keeps the scene's shown "Bride" and ends in "DressUp"; the other four
// switch the default character off and end in "MakeUp&DressUp".
enum class Way { Studio, Braids, Direct, DirectNobody, StaleFlagStudio };

struct Row {
    const char* label;
    Way way;
    int characterNumber;
    std::vector<std::string> own = {"1", "2", "3", "4", "5", "6", "7"};
    // The test appends "/Blush", "/Crown", "/Eyes/Shadow" and "/DefualtDress" to this, so it must
    // be the front view holding the parts: "Carried/Front3", not "Carried".
    const char* dressed;               // the root whose "Blush" is dressed
    std::vector<std::string> ownShown; // children of "Characters" shown
    const char* removed;               // what the clean-up removes ("" nothing)
    // Lines logged, by a part of each: content errors (naming the scene, object, component
    // and field) first, then the controller's own notes.
    std::vector<std::string> logged;
};

class Setup : public DressUpTest {};

TEST_F(Setup, WhoIsDressedShownAndRemovedForEveryWayIn) {
    const Row rows[] = {
        {"studio carry", Way::Studio, 3, {}, "Carried/Front3", {}, "Carried", {}},
        {"braids, character 3", Way::Braids, 3, {}, "Characters/3", {"3"}, "", {}},
        {"braids, character 0",
         Way::Braids,
         0,
         {},
         "Characters/1",
         {"1"},
         "",
         {"no character 0; showing 1"}},
        {"braids, character 9",
         Way::Braids,
         9,
         {},
         "Characters/1",
         {"1"},
         "",
         {"no character 9; showing 1"}},
        {"braids, a child not named by number",
         Way::Braids,
         2,
         {"Girl", "4", "2"},
         "Characters/2",
         {"2"},
         "",
         {"object Controller, component DressUpObj, field characterParent: child \"Girl\" is not"}},
        {"braids, no child of the number, lowest shown",
         Way::Braids,
         5,
         {"6", "3", "x"},
         "Characters/3",
         {"3"},
         "",
         {"\"x\" is not named by a number", "no character 5; showing 3"}},
        {"DressUp opened directly", Way::Direct, 3, {}, "Bride/Front", {}, "Bride", {}},
        {"MakeUp&DressUp opened with nobody to dress",
         Way::DirectNobody,
         4,
         {},
         "Characters/4",
         {"4"},
         "Characters",
         {"DressUpObj: nobody to dress in MakeUp&DressUp"}},
        {"stale flag, carried character",
         Way::StaleFlagStudio,
         3,
         {},
         "Carried/Front3",
         {},
         "Carried",
         {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        relaunch();
        Options o;
        // A row's {} makes own empty, and the seven names then come from Options. A list such as
        // {"6", "3", "x"} replaces them all, and its order becomes the child order under
        // "Characters".
        if (!r.own.empty()) o.own = r.own;
        // Written after relaunch(), which builds the engine these prefs belong to. The rows that
        // dress the carried character or the Bride save 3 as well, which shows that the number
        // does not decide there.
        eng().prefs().setInt("CharacterNumber", r.characterNumber);
        switch (r.way) {
        case Way::Studio:
            o.defaultCharacter = false;
            carryIn(o);
            break;
        case Way::StaleFlagStudio:
            o.defaultCharacter = false;
            // Must follow relaunch(), which resets this static to false. The row expects the same
            // outcome as the plain studio row.
            game::DressUpObj::_enableCharacter = true; // left by a way outside the exits
            carryIn(o);
            break;
        case Way::Braids:
            o.defaultCharacter = false;
            nextFromBraids(o);
            break;
        case Way::Direct:
            open("DressUp", o);
            break;
        case Way::DirectNobody:
            o.defaultCharacter = false;
            open("MakeUp&DressUp", o);
            break;
        }
        ASSERT_EQ(eng().scenes().activeName(), r.way == Way::Direct ? "DressUp" : "MakeUp&DressUp");
        game::DressUpObj& d = dressUp();
        ASSERT_TRUE(d.Blush);
        EXPECT_EQ(d.Blush->path(), std::string(r.dressed) + "/Blush");
        EXPECT_EQ(d.Crown->path(), std::string(r.dressed) + "/Crown");
        EXPECT_EQ(d.EyeShadow->path(), std::string(r.dressed) + "/Eyes/Shadow");
        EXPECT_EQ(d.tempDress->path(), std::string(r.dressed) + "/DefualtDress");
        // Only the direct children's own active flags count, in child order: with {"6", "3", "x"}
        // and number 5, just "3" may be active.
        std::vector<std::string> shown;
        for (auto& c : at("Characters").children())
            if (c->activeSelf()) shown.push_back(c->name());
        EXPECT_EQ(shown, r.ownShown);
        // Content errors go first whatever order they were logged in, as the rows list them: for
        // {"6", "3", "x"} the line about "x" is entry 0 and "no character 5; showing 3" entry 1.
        std::vector<std::string> lines = contentErrors(), told = logLines("DressUpObj: ");
        lines.insert(lines.end(), told.begin(), told.end());
        // Equal sizes keep r.logged[i] in range below, and a row with {} demands silence. ASSERT
        // leaves the whole test, so a mismatch here also skips the later rows.
        ASSERT_EQ(lines.size(), r.logged.size()) << (lines.empty() ? "" : lines.front());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_NE(lines[i].find(r.logged[i]), std::string::npos) << lines[i];

        d.DestroyReadyBride();
        EXPECT_FALSE(game::DressUpObj::enableCharacter());
        // The lookups wait for a frame, so a removal that is completed during the frame counts
        // too.
        frames(1);
        if (*r.removed) {
            EXPECT_EQ(eng().find(r.removed), nullptr);
        }
        // The nobody-to-dress row is the exception: there "Characters" is itself what the clean-up
        // removes, as the check above has already confirmed.
        if (std::string(r.removed) != "Characters") {
            EXPECT_NE(eng().find("Characters"), nullptr) << "the scene's own characters stay";
        }
        EXPECT_FALSE(game::MakingManager::carriedCharacter);
    }
}

// carryIn() brings a root with two front views, "Front3" shown and "Front1" hidden, both with
// "Blush" drawn off. Item 1 must therefore turn on exactly one of them, with the picture
// itemPicture() names for index 1. The dressed character is still the root above both views.
TEST_F(Setup, OnlyTheCarriedCharactersShownFrontViewIsDressed) {
    Options o;
    o.defaultCharacter = false;
    carryIn(o);
    dressUp().BlushBtns(1);
    EXPECT_EQ(sprite("Carried/Front3/Blush").sprite.name, "fx/BlushOns_1");
    EXPECT_TRUE(sprite("Carried/Front3/Blush").enabled());
    EXPECT_FALSE(sprite("Carried/Front1/Blush").enabled()) << "her hidden view stays as it is";
    EXPECT_EQ(dressUp().dressedCharacter(), &at("Carried"));
}

} // namespace
