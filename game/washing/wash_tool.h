// The drag-and-apply tool of the washing scene. The tool follows the finger from where it was
// grabbed and is drawn on top while held; released, it bounces home to (0, -2.2) in 1 s, and
// only there does it check its stage: once its trigger area (a WashCounter) has counted the
// stage's contacts, the tool leaves to (-4.43, -2.2), makes the next targets countable,
// slides the next tool in and starts that tool's stage.
//
// The seven tools (oil dropper, two shampoo bottles, sponge, shower, towel, comb) are this one
// design; how each differs is a row of data (ToolSteps). A stage ends once, only after it
// started, and a grab ends the bounce home so the tool stays under the finger.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "game/washing/needed_counts.h"
#include "game/washing/references.h"

namespace game {

class WashCounter;

namespace washing {

// What the tool's hand-over does (after it leaves).
enum class Handover { SlideInNext, ShowLiceGoal };
// The character's targets the stage end readies for the next stage.
enum class Readies { Nothing, ShampoDrops, shampoBubbles, waterDropsAndOilyLayer, HeadLice };
enum class Afterwards { Nothing, AdsCall, Coins };

struct ToolSteps {
    std::optional<Stage> stage;        // the needed-count row; none for the comb
    std::optional<TargetList> counted; // the character's list the stage counts
    const WashCounter* (*counter)();   // the stage's trigger area, null when absent
    const char* counterName;           // for the content error when it is absent
    const char* nextField;             // the reference to the next tool, as content names it
    bool pressHidesHint = true;
    bool pressPlaysSound = false;
    bool turns = true;               // 45 degrees while dragged, back to 0 on release
    bool streamWhileDragged = false; // the first child shows while dragged
    bool stopsSoundOnRelease = false;
    bool returnChecksStage = true; // the return tween calls OnComplete
    Handover handover = Handover::SlideInNext;
    Readies readies = Readies::Nothing;
    bool hidesBar = false;
    std::vector<const char*> startsNext; // tool types on the next tool whose stage starts
    bool hint = true;
    bool removesComponent = true;
    bool disablesSound = false;
    Afterwards afterwards = Afterwards::Nothing;
};

} // namespace washing

class WashTool : public engine::Component {
    SALON_COMPONENT(WashTool)
public:
    static constexpr engine::Vec2 kHome{0, -2.2f};
    static constexpr engine::Vec2 kAway{-4.43f, -2.2f};
    static constexpr float kBounceSeconds = 1;
    static constexpr int kHeldOrder = 7;

    engine::Vec3 screenPoint{0, 0, 0}; // its depth (0) is where the pointer meets the world
    engine::Vec3 offset{0, 0, 0};      // tool position minus pointer, taken on the press
    int _oldSortingOrder = 0;
    engine::Ref<engine::GameObject> shampo; // the next tool (the pump bottle calls it sponge)
    // The contacts the stage needs (shampoDropCounter, spongeDropCounter, BubbleCounter,
    // OilCounter).
    int neededCount = 0;

    void onPointerDown(const engine::PointerEvent& e) override;
    void onPointerDrag(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;

    // The completion check, called by name when the return tween ends.
    void OnComplete();
    // The start of this tool's stage: needed count by "CharacterNumber", bar reset.
    void InitValue();

    bool stageStarted() const { return stageStarted_; }
    bool stageEnded() const { return stageEnded_; }
    const engine::tween::Tween& returnTween() const { return returnTween_; }

    virtual const washing::ToolSteps& steps() const = 0;

protected:
    virtual bool acceptsPointer() const { return gameObject().activeInHierarchy(); }
    virtual void handOver();
    virtual void onStageStart() {}
    void leave(); // collider off, away to (-4.43, -2.2)
    void showStream(bool shown);

    engine::tween::Tween returnTween_;

private:
    void endStage();
    bool stageStarted_ = false;
    bool stageEnded_ = false;
};

} // namespace game
