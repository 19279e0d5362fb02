// Characters look alive: blinking eyes in three styles, a one-shot wink, and eye lenses that
// lean toward the finger while it touches the screen.
#pragma once
#include "engine/core/engine.h"

namespace game {

// Switches its children: child 0 (open eyes) and child 1 (closed eyes).
class Blinking : public engine::Component {
    SALON_COMPONENT(Blinking)
public:
    void start() override;
    engine::Task BlinkingEye();
};

// Switches the UI image on its own object.
class Eyeblink : public engine::Component {
    SALON_COMPONENT(Eyeblink)
public:
    void onEnable() override;
    engine::Task Cycle();
};

// Switches the alpha of the sprite on its own object.
class EyeBlinksHAndler : public engine::Component {
    SALON_COMPONENT(EyeBlinksHAndler)
public:
    void onEnable() override;
    engine::Task Cycle();
};

// A wink each time its object is shown.
class WinkingOneEYE : public engine::Component {
    SALON_COMPONENT(WinkingOneEYE)
public:
    engine::Ref<engine::GameObject> NormalLips, ClosedEyes, R_EyeBrow;
    void start() override;
    void onEnable() override;
    void Reset();

private:
    bool complete() const; // all three objects set
    bool reported_ = false;
};

// An eye lens that leans up to 0.1 toward the finger and snaps back when it lifts.
class Eye : public engine::Component {
    SALON_COMPONENT(Eye)
public:
    engine::Vec3 lensOriginalPlace;
    void start() override;
    void update() override;

private:
    bool wasHeld_ = false;
};

} // namespace game
