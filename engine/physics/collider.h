// Colliders: circles and boxes that follow their object's world transform (rotation and
// non-uniform scale included; a circle takes the larger of its two axis scales).
//
// A collider whose object or an ancestor carries an enabled Body moves: it is tested against
// every other collider each physics step. Colliders without a body rest: they are only ever
// tested against moving ones, so two resting colliders never touch. A pair touches as a
// trigger when either side is a trigger, otherwise as a solid contact.
//
// Reports (see engine/physics/physics.h) go to every component of both objects with the
// other side's collider. Disabling a collider, or hiding or destroying its object, ends its
// contacts at once with exit reports; enabling one that overlaps reports enter on the next
// step. A zero or negative size or a transform that is not finite is a content error,
// logged once, and the collider touches nothing until it is mended.
#pragma once
#include <cstdint>

#include "engine/core/reflect.h"

namespace engine {

namespace physics {
class Physics;
}

class Collider : public Component {
    SALON_COMPONENT(Collider)
public:
    ~Collider() override;
    Vec2 offset{0, 0}; // in the object's local space
    bool isTrigger = false;

    enum class Shape { Circle, Box };
    virtual Shape shape() const = 0;
    // True when the world point lies inside (or on the edge of) the collider where its
    // transform puts it now; false while it is faulty or switched off.
    bool containsPoint(Vec2 world) const;
    uint32_t id() const { return id_; } // creation order, for stable report order

    void onEnable() override;
    void onDisable() override;

private:
    friend class physics::Physics;
    uint32_t id_;
    int slot_ = -1;       // index in the physics system's list, -1 when not registered
    bool moving_ = false; // which list slot_ indexes
    bool faultLogged_ = false;

protected:
    Collider();
};

class CircleCollider final : public Collider {
    SALON_COMPONENT(CircleCollider)
public:
    float radius = 0.5f;
    Shape shape() const override { return Shape::Circle; }
};

class BoxCollider final : public Collider {
    SALON_COMPONENT(BoxCollider)
public:
    Vec2 size{1, 1};
    Shape shape() const override { return Shape::Box; }
};

// Marks an object that moves: its colliders and those of its children are tested each step.
// A dynamic body is also kept out of resting solid colliders, as a wall stops a crawling
// thing: each step it is pushed out of those it overlaps along the shortest way, and when
// it moved further than its own size since the last step its path is searched for the
// first one it met, so it cannot pass a thin wall at any speed or frame time. Its solid
// contacts are reported as for any body. Other bodies, and triggers, pass through.
class Body final : public Component {
    SALON_COMPONENT(Body)
public:
    bool dynamic = false;
    void onEnable() override;
    void onDisable() override;
};

} // namespace engine
