// Guides: arrows traced with the brush or the scissors. A guide's child 0 is its picture;
// children 1 to k - 1 are its points in tracing order. Each point carries a SpriteMask that
// shows the picture around it while the point is pending, a trigger collider, and a tag:
// "BrushDetector" on the one point to pass next, "Player" on the others. A guide is armed
// when point 1 is "BrushDetector", every other point "Player", and every point mask on.
//
// GuidePoints is the tools' one trigger area, the tracing rule of both tools: a pending point
// counts once, while its mask is on (the count turns the mask off); the next point becomes
// pending; passing the last one hides the guide and hands it to the tool (GuideTracer) for
// the tool's own reaction.
#pragma once
#include "engine/core/engine.h"
#include "game/stations/target_set.h"

namespace game {

namespace studio {
inline constexpr const char* kPendingTag = "BrushDetector";
inline constexpr const char* kWaitingTag = "Player";

// Every point's mask on and tagged "Player", point 1 "BrushDetector"; shown or hidden as it was.
void rearm(engine::GameObject& guide);
bool isArmed(const engine::GameObject& guide);
} // namespace studio

// What a tool that traces guides does with them (Brush, Scessor).
class GuideTracer {
public:
    int childNumber = 0; // 1 + the index of the point passed last
    // The last point of the guide was passed; the guide is hidden already.
    virtual void guideFinished(engine::GameObject& guide) = 0;

protected:
    virtual ~GuideTracer() = default;
};

class GuidePoints final : public stations::TargetSet {
    SALON_COMPONENT(GuidePoints)
public:
    GuidePoints();

private:
    void pass(engine::GameObject& point);
    GuideTracer& tracer();
};

} // namespace game
