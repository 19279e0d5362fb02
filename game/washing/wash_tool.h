// The washing scene's tools on the drag-and-apply kit. A tool follows the finger from where it
// was grabbed, drawn at order 7 (and turned 45 degrees, unless it is the shower or the towel)
// while dragged; released, it bounces home to (0, -2.2) in 1 s and its return calls
// OnComplete by name, which ends the stage once its counter has the count. InitValue starts
// the tool's stage: the count by "CharacterNumber", the bar reset, then the stage's sequence
// (Stage) waits for the end and runs the stage end's steps, each on its own. Each tool type
// says in a few lines where it differs.
#pragma once
#include "engine/core/engine.h"
#include "game/stations/station.h"
#include "game/washing/needed_counts.h"
#include "game/washing/references.h"

namespace game {

class WashTool : public stations::DragTool {
    SALON_COMPONENT(WashTool)
public:
    static constexpr engine::Vec2 kHome{0, -2.2f};
    static constexpr engine::Vec2 kAway{-4.43f, -2.2f};
    static constexpr float kBounceSeconds = 1;
    static constexpr int kHeldOrder = 7;

    engine::Vec3 screenPoint{0, 0, 0};      // its depth (0) is where the pointer meets the world
    engine::Ref<engine::GameObject> shampo; // the next tool (the pump bottle calls it sponge)

    // The contacts the running stage needs (shampoDropCounter, BubbleCounter, ...).
    int neededCount() const { return needed(); }

    void OnComplete(); // the return's end: the stage ends here once its count is in
    void InitValue();  // the start of this tool's stage

protected:
    // The stage's row of needed counts, the character's list it counts, its counter.
    virtual washing::Stage stageRow() const = 0;
    virtual TargetList countedList() const = 0;
    virtual stations::TargetSet& counter() const = 0;
    virtual bool turns() const { return true; } // 45 degrees while dragged
    virtual void onStageStart() {}
    // The stage: waits for its end, then runs the end's steps.
    virtual engine::Task Stage() = 0;

    void grabbed(const engine::PointerEvent& e) override;
    void dragged(const engine::PointerEvent& e) override;
    void released(const engine::PointerEvent& e) override;

    // Steps of the stage ends.
    void leave() { stations::DragTool::leave(kAway, kBounceSeconds); }
    void slideInNext(const char* field = "shampo");
    // The character's list becomes countable for the next stage (characters 1 to 7).
    void readyForNext(TargetList list);
    // A missing next tool was named once already, by its slide-in.
    template <class Next> void startNext() {
        if (engine::GameObject* next = shampo.get())
            if (auto* tool = next->getComponent<Next>()) tool->InitValue();
    }
    void hint();
    void praise();
    void hideBar();
    void retire() { engine::destroy(*this); }
    void turn(float degrees) { transform().setLocalEulerAngles({0, 0, degrees}); }
    int character() const;
    References& hub() const { return *References::Instance; }
};

} // namespace game
