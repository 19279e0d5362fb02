// Guides: arrows traced with the brush or the scissors. A guide's child 0 is its picture;
// children 1 to k - 1 are its points in tracing order. Each point carries a SpriteMask that
// shows the picture around it while the point is pending, a trigger collider, and a tag:
// "BrushDetector" on the one point to pass next, "Player" on the others. A guide is armed
// when point 1 is "BrushDetector", every other point "Player", and every point mask on.
//
// The tools' trigger reports go through passPoint, the one tracing rule of both tools: a
// point counts when it is pending and its mask is still on, so a point counts once however
// often it is reported; passing it clears its mask and makes the next point pending; passing
// the last one hides the guide and reports the guide finished.
#pragma once
#include "engine/core/engine.h"
#include "engine/physics/collider.h"

namespace game::studio {

inline constexpr const char* kPendingTag = "BrushDetector";
inline constexpr const char* kWaitingTag = "Player";

struct PassedPoint {
    engine::GameObject* guide = nullptr; // null: the contact was not a pending point
    int childNumber = 0;                 // 1 + the passed point's index among its siblings
    bool finished = false;               // it was the last point: the guide is hidden
};

PassedPoint passPoint(engine::Collider& point);

// Every point's mask on and tagged "Player", point 1 "BrushDetector"; shown or hidden as it was.
void rearm(engine::GameObject& guide);
bool isArmed(const engine::GameObject& guide);

} // namespace game::studio
