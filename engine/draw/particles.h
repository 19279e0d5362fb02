// Particle effects, simulated on the engine's scaled clock so tests can count live particles.
//
// Play starts an emission cycle of `duration` seconds: `burst` particles at its start, then
// `rate` per second; with loop the cycles repeat until Stop. Stop ends the emission; the live
// particles finish their lives. A particle starts at the object's world position (within
// `radius`), heads in `direction` degrees (0 = +x, 90 = up, turned with the object) within
// `spread` degrees, at `speed`, falls with `gravity`, and goes from startSize / startColor to
// endSize / endColor over its `lifetime`. Particles live in world space: moving the emitter
// leaves the live ones where they are. Hiding the object clears them.
//
// Each Play and Stop is told to the particles listener (the driver's `particles` events).
// Random draws come from the effect's own source (seed), never the game's.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace engine {

class Particles final : public Component {
    SALON_COMPONENT(Particles)
public:
    bool playOnAwake = false; // play each time the object is shown
    bool loop = false;
    float duration = 1;
    float rate = 10;
    int burst = 0;
    int maxParticles = 500;
    float lifetime = 1;
    float speed = 1;
    float direction = 90;
    float spread = 360;
    float radius = 0;
    float gravity = 0;
    float startSize = 0.2f, endSize = 0.2f;
    Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
    SpriteAsset sprite; // empty: plain squares
    int sortingLayer = 0, order = 0;
    int seed = 1;

    void play();
    void stop();  // ends the emission; live particles fade out
    void clear(); // removes the live particles
    void emit(int count);
    bool isPlaying() const; // emitting, or a finished one-shot cycle with particles alive
    bool isEmitting() const { return emitting_; }
    int aliveCount() const { return static_cast<int>(live_.size()); }

    struct Particle {
        Vec2 position, velocity;
        float age = 0, lifetime = 1;
    };
    const std::vector<Particle>& particles() const { return live_; }
    float sizeAt(const Particle& p) const;
    Color colorAt(const Particle& p) const;

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    float random01();
    void spawn();
    std::vector<Particle> live_;
    bool emitting_ = false;
    bool cycleDone_ = false; // a one-shot cycle ran out; playing until its particles die
    float cycleTime_ = 0;
    float pending_ = 0; // fractional particles owed by the rate
    uint64_t rng_ = 1;
    int plays_ = 0;
};

namespace draw {
// Sees every particles play and stop: (object path, "play" | "stop").
void setParticlesListener(std::function<void(const std::string&, const char*)> listener);
} // namespace draw

} // namespace engine
