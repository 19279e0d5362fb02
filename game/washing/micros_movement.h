// One crawling louse on the close-up lice board. It heads for a random wander point, picked
// again every 4 to 6 s, turns its head (local up) towards where it goes, turns away at once
// when it bumps into something, and reports a tap to the comb. A louse is one kill: it reacts
// to its first press only. While the board is collapsed (scale 0) it stays where it is.
#pragma once
#include "engine/core/engine.h"
#include "engine/sound/sound.h"

namespace game {

class MicrosMovement final : public engine::Component {
    SALON_COMPONENT(MicrosMovement)
public:
    float moveSpeed = 1;              // world units per second
    engine::Vec3 dir{0, 1, 0};        // the unit heading
    float turnSpeed = 5;              // how fast the head turns towards the heading
    float targetAngle = 0;            // the heading's angle, degrees
    engine::Vec3 currentPos{0, 0, 0}; // where the frame started
    bool play = true;                 // a new wander point awaits its heading
    engine::Vec3 direction{0, 0, 0};  // the wander point, world
    engine::Ref<engine::SoundSource> germsKillSound;

    bool squashed() const { return squashed_; }

    void start() override;
    void update() override;
    void Start1(); // picks a new wander point
    void onCollisionEnter(engine::Collider& other) override;
    void onCollisionExit(engine::Collider& other) override;
    void onPointerDown(const engine::PointerEvent& e) override;

private:
    bool collapsed() const; // drawn at no size: nothing to move or press
    bool squashed_ = false;
};

} // namespace game
