/*
 * Ties a collider's life to the lists of the physics system: enabling registers it, disabling
 * removes it with exit reports, and destruction drops it without any. The point test builds the
 * world shape from the live transform and fields instead of the shape recorded by the last physics
 * step, so it also holds between steps.
 */
#include "engine/physics/collider.h"

#include <atomic>

#include "engine/core/engine.h"
#include "engine/physics/geometry.h"
#include "engine/physics/physics.h"

namespace engine {

namespace {
std::atomic<uint32_t> g_nextColliderId{1};
}

Collider::Collider() : id_(g_nextColliderId++) {}

Collider::~Collider() {
    // Still listed here means the records and contacts hold raw pointers to this collider, so they
    // must go before it does.
    if (slot_ >= 0)
        if (auto* p = engine().findSystem<physics::Physics>()) p->forget(*this);
}

void Collider::onEnable() { engine().system<physics::Physics>().add(*this); }
void Collider::onDisable() { engine().system<physics::Physics>().remove(*this); }

bool Collider::containsPoint(Vec2 world) const {
    if (slot_ < 0) return false;
    const Affine& m = transform().localToWorld();
    const physics::WorldShape s =
        shape() == Shape::Circle
            ? physics::circleShape(m, offset, static_cast<const CircleCollider*>(this)->radius)
            : physics::boxShape(m, offset, static_cast<const BoxCollider*>(this)->size);
    return physics::containsPoint(s, world);
}

void Body::onEnable() { engine().system<physics::Physics>().bodiesChanged(); }
void Body::onDisable() { engine().system<physics::Physics>().bodiesChanged(); }

SALON_REFLECT(Collider, r) {
    r.field("offset", &Collider::offset);
    r.field("isTrigger", &Collider::isTrigger);
}
SALON_REFLECT_DERIVED(CircleCollider, Collider, r) { r.field("radius", &CircleCollider::radius); }
SALON_REFLECT_DERIVED(BoxCollider, Collider, r) { r.field("size", &BoxCollider::size); }
SALON_REFLECT(Body, r) { r.field("dynamic", &Body::dynamic); }

} // namespace engine
