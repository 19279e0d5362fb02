/*
 * Moves one louse in a straight line and turns its head gradually after it. Start1 and collisions
 * only store a wander point and raise `play`; the next update turns that point into the unit
 * heading `dir`, which then drives both position and angle until another point is stored. A bump
 * suspends the timed picks, and the end of the contact starts them again. A press is handled apart
 * from the movement and works once.
 */
#include "game/washing/micros_movement.h"

#include <algorithm>
#include <cmath>

#include "game/stations/steps.h"
#include "game/washing/checked.h"
#include "game/washing/shell_calls.h"
#include "game/washing/wash_tools.h"

namespace game {

using engine::Vec3;

namespace {

// The signed shortest turn from one angle to another, degrees in (-180, 180].
float deltaAngle(float from, float to) {
    // fmod leaves a value between -360 and 360, so one correction is enough. From 350 to 10: -340
    // becomes 20, a short turn forward.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// Lengths and scales up to this count as zero, which keeps them out of divisions.
constexpr float kTiny = 1e-6f;

} // namespace

void MicrosMovement::start() {
    dir = {0, 1, 0};
    // Drawn once per louse and kept for its repeats, so several lice do not all turn at the same
    // moment.
    const float period = engine().random().range(4.0f, 6.0f);
    Start1(); // at once, then every period
    invokeRepeating("Start1", period, period);
}

void MicrosMovement::Start1() {
    play = true;
    direction = {engine().random().range(-2.0f, 2.0f), engine().random().range(0.0f, 4.0f), 0};
}

bool MicrosMovement::collapsed() const {
    const Vec3 s = transform().lossyScale();
    // Written as a negated "greater than" so that a NaN scale also counts as collapsed.
    return !(std::fabs(s.x) > kTiny && std::fabs(s.y) > kTiny) || !engine::isFinite(s);
}

void MicrosMovement::update() {
    // Under a board of scale 0 a world position has no local one: wait until it opens.
    if (collapsed()) return;
    const float dt = engine().time().deltaTime;
    currentPos = transform().position();
    // The heading is worked out once per point. The louse does not stop on arrival but walks on
    // past the point until the next pick.
    if (play) {
        Vec3 to{direction.x - currentPos.x, direction.y - currentPos.y, 0};
        const float len = to.length();
        // A point right under the louse has no direction, so the old heading stays and nothing is
        // divided by zero.
        if (len > kTiny) dir = to / len;
        play = false;
    }
    // The lerp covers `dir * moveSpeed * t`: at speed 1 and a 0.02 s frame, 0.02 units. The clamp
    // limits a long frame to one second's travel.
    const float t = std::clamp(dt, 0.0f, 1.0f);
    const Vec3 next = Vec3::lerp(currentPos, currentPos + dir * moveSpeed, t);
    if (engine::isFinite(next)) transform().setPosition(next);

    // atan2 measures from the x axis but the head is local up, hence the 90: heading (0, 1) gives
    // 0 and heading (1, 0) gives -90.
    targetAngle = std::atan2(dir.y, dir.x) * engine::kRad2Deg - 90;
    const Vec3 euler = transform().localEulerAngles();
    // The share of the remaining turn made this frame: 5 * 0.02 = 0.1, a tenth. Capped at 1 so a
    // slow frame cannot overshoot.
    const float share = std::clamp(turnSpeed * dt, 0.0f, 1.0f);
    transform().setLocalEulerAngles(
        {euler.x, euler.y, euler.z + deltaAngle(euler.z, targetAngle) * share});
}

void MicrosMovement::onCollisionEnter(engine::Collider&) {
    // Stops the timed picks during the contact, so they cannot replace the point chosen here.
    cancelInvoke();
    direction = {engine().random().range(-3.0f, 3.0f), engine().random().range(-4.0f, 4.0f), 0};
    play = true;
}

// The first pick comes 2 s after the contact ends, then one every 5 s; the period drawn in start
// is no longer used.
void MicrosMovement::onCollisionExit(engine::Collider&) { invokeRepeating("Start1", 2, 5); }

void MicrosMovement::onPointerDown(const engine::PointerEvent&) {
    // One louse, one kill: a quick second tap on a shrinking louse does nothing.
    if (squashed_ || collapsed()) return;
    // Set before the steps, so the louse is spent even if one of them fails.
    squashed_ = true;
    stations::steps(*this, "OnPointerDown",
                    {
                        [&] { germsKillSound->play(); },
                        [&] { Combdrag::Instance->KillLace(); },
                        [&] { washing::popUp(gameObject(), "the louse"); },
                    });
}

SALON_REFLECT(MicrosMovement, r) {
    r.field("moveSpeed", &MicrosMovement::moveSpeed);
    r.field("dir", &MicrosMovement::dir);
    r.field("turnSpeed", &MicrosMovement::turnSpeed);
    r.field("targetAngle", &MicrosMovement::targetAngle);
    r.field("currentPos", &MicrosMovement::currentPos);
    r.field("play", &MicrosMovement::play);
    r.field("direction", &MicrosMovement::direction);
    r.field("germsKillSound", &MicrosMovement::germsKillSound);
    r.method("Start1", &MicrosMovement::Start1);
}

} // namespace game
