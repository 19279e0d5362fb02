// Fixture scenes for the braid activity: the selection screen, a braiding scene and the
// decoration scene, small enough that a test can break one piece, and a build whose
// positions 8 to 12 hold five braiding scenes (braiding "6.HairBraided{i}" as the shipped
// game does: hairstyles 6, 7, 5, 8, 9). The level fixture (LevelsTest) records sounds,
// drives the pointer at world points and reads the content-error lines.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "levels/support/levels_support.h"

namespace braidtest {

using nlohmann::json;

// The hairstyle that "6.HairBraided{i}" braids (the washing's exit table read backwards).
int styleOfScene(int i);

// The selection screen: "Canvas/Braid1".."Braid5" bound to BraidSelect 1..5; braids 2 and 4
// locked by the overlays "Braid2Lock" (30 coins) and "Braid4Lock" (60), their buttons not
// interactable; the confirm popup "Canvas/Confirm" (its yes "Canvas/Confirm/Yes", the price
// "Canvas/Price"), the too-few-coins popup "Canvas/Broke", the backdrop "Canvas/Dim".
struct SelectionOptions {
    bool soundManager = true;
    bool coinBar = true;
    bool looseOverlay = false; // "Canvas/Loose": a lock overlay that is not under a button
};
json selectionScene(const SelectionOptions& o = {});

// A braiding scene: "Braid" (Braid1Obj) over `arrows` arrows "Arrows/Arrow1".. laid in rows,
// each a picture with Coll1..Coll4 (circles of radius 0.2, 0.6 apart along x; only Coll1
// shown), every Col4 revealing "Sections/Section{n}" (hidden) after `animTime` seconds. The
// Next button "Canvas/NextBtn" is at scale 0 and calls NextClick; "Canvas/Loading" is the
// cover.
struct BraidingOptions {
    int arrows = 3;
    int style = 6;
    float animTime = 1;
    bool section = true;    // Col4 of arrow 1 names its section
    bool controller = true; // Col4 of arrow 1 names "Braid"
    int absentArrow = -1;   // this entry of AllWorking_Arrows names nothing
    bool soundManager = true;
};
json braidingScene(const BraidingOptions& o = {});
// Where checkpoint k (1..4) of arrow n (1..) lies, world units.
engine::Vec2 checkpointAt(int arrow, int k);

// The decoration scene: "Decor" (BraidDecorObj) with All_Braids "Braids/B5".."Braids/B9"
// (hidden) and All_DecorItems "Holder/T0".."Holder/T5": shown templates with a sprite
// (order 20) and a box collider under the holder "Holder", which stands at kHolderAt so its
// local frame differs from the world's. Next "Canvas/NextBtn" at scale 0.
struct DecorOptions {
    bool soundManager = true;
    bool templateCollider = true; // T2 has its box collider
    bool templateShown = true;    // T3 is shown
    int hairNumber = 6;           // "HairNumber" saved before the load (0: none)
};
json decorScene(const DecorOptions& o = {});
constexpr engine::Vec2 kHolderAt{0.5f, -0.5f};
constexpr int kSort = 20; // the templates' drawing order

class BraidTest : public levelstest::LevelsTest {
protected:
    BraidTest();
    // A new run (engine, stand-ins, the run's statics).
    void fresh();
    // The build: positions 0 to 7 small stand-ins ("6.1.HairBraidSelec" at 7), 8 to 12 the
    // braiding scenes, then "7.BraidDecoration" and "MakeUp&DressUp". `scenes` replace the
    // stand-ins of those names; then `start` is loaded and a frame stepped.
    void openBuild(const std::vector<std::pair<std::string, json>>& scenes,
                   const std::string& start);
    void openSelection(const SelectionOptions& o = {});
    void openBraiding(const BraidingOptions& o = {});
    void openDecor(const DecorOptions& o = {});

    // Touches: a press at a point, held for `frames` frames, then let go.
    void tapAt(engine::Vec2 world, int heldFrames = 1);
    // One stroke over the four checkpoints of an arrow of the braiding fixture, a frame on
    // each; `rest` frames on the last one before the finger lifts.
    void trace(int arrow, int rest = 1);
    // Steps a frame at a time until the condition holds (at most `seconds`); the seconds it
    // took.
    double until(const std::function<bool()>& holds, double seconds = 5);
    int completions() const; // completion sounds since the sounds were last cleared
    int vibrations() const;
};

} // namespace braidtest
