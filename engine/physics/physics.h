// The physics step and queries.
//
// The step runs at the physics stage of every frame. It only tests pairs with a moving side
// (see engine/physics/collider.h); resting colliders sit in a uniform grid that is rebuilt
// only when one of them is added, removed, moved or reshaped. Reports are collected during
// the step and delivered after it, so a handler may destroy, hide or move anything.
//
// Dynamic bodies (engine/physics/collider.h) are then pushed out of the resting solids they
// overlap, after their contacts were found, so a wall both reports the bump and stops them.
//
// Report order within one step: first every exit, then every enter, then every stay
// (triggers only, from the step after the enter on). Within a pair the side that carries a
// body hears first (between two bodies the older collider); within each group pairs go by
// the creation order of the side that hears first, then of the other.
//
// A collider switched off inside a handler ends its contacts there and then; reports of
// those contacts still waiting in the step's batch are dropped, and a side that never heard
// the enter hears no exit either.
//
// Queries see the enabled colliders of active objects where the last sync saw them: every
// step syncs first, and so does the input stage before it looks under the pointer. Code that
// moves colliders and asks at once calls syncTransforms() in between. Colliders enabled or
// disabled since count at once. "Top" is by drawing order (drawingOrderOf, higher on top),
// then the smaller world z, then the newer collider.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"

namespace engine::physics {

struct Aabb;
struct Record;

// Where an object is drawn among others, for pointer hits: higher is on top. The drawing
// layer installs the real one (sorting layer and order of sprites); the default is 0 for
// every object, so the world z decides.
void setDrawingOrder(std::function<int(const GameObject&)> order);
int drawingOrderOf(const GameObject& object);

struct RayHit {
    Collider* collider = nullptr;
    Vec2 point;         // where the ray enters the collider (the origin when it starts inside)
    float distance = 0; // along the ray, in world units
};

struct StepStats {
    int moving = 0; // colliders with a body
    int resting = 0;
    int pairTests = 0;    // narrow-phase overlap tests in the last step
    int contacts = 0;     // pairs touching after the last step
    int gridRebuilds = 0; // since the engine started
};

class Physics final : public System {
public:
    explicit Physics(Engine& engine);
    ~Physics() override;

    // One step: sync, tests, then reports. The engine runs it at the physics stage.
    void step();
    // Reads what moved or changed shape since the last sync (a scan of every collider).
    void syncTransforms();

    // The top collider under the world point, or null.
    Collider* colliderAt(Vec2 world);
    // Every collider under the point, top first.
    std::vector<Collider*> collidersAt(Vec2 world);
    // Colliders the ray crosses within maxDistance, nearest first (ties: top first). A zero
    // direction is a point query at the origin.
    std::vector<RayHit> raycast(Vec2 origin, Vec2 direction, float maxDistance = 1e30f);
    // Whether the two colliders were in contact after the last step.
    bool inContact(const Collider& a, const Collider& b) const;

    const StepStats& stats() const { return stats_; }

    // Called by colliders and bodies.
    void add(Collider& c);
    void remove(Collider& c);
    void bodiesChanged() { bodiesDirty_ = true; }
    void forget(Collider& c); // a collider going away without its disable (teardown)

    struct Impl;

private:
    void rebuildGrid();
    template <class F> void queryResting(const Aabb& box, F&& fn);
    void deliver();
    void sweepBack(Record& a);
    void pushOut(Record& a);
    static void unlist(std::vector<Record>& list, Collider& c);

    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    StepStats stats_;
    bool bodiesDirty_ = false;
    int hook_ = 0;
};

// The running engine's physics.
Physics& physics();

} // namespace engine::physics
