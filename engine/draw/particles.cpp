/*
 * Runs a particle effect as a list of live particles plus a small emission state machine. play()
 * reseeds the random source, starts a cycle and emits the burst; each update() first ages, moves
 * and removes particles, then turns the elapsed time into new ones through emit() and spawn().
 * emitting_ says that a cycle runs, while cycleDone_ keeps isPlaying() true after a one-shot cycle
 * until its last particle dies. Size and colour are not stored per particle but worked out from
 * its age when asked for.
 */
#include "engine/draw/particles.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::function<void(const std::string&, const char*)> g_listener;

void notify(const Component& c, const char* mode) {
    if (g_listener) g_listener(c.gameObject().path(), mode);
}

// Keeps a NaN or infinite setting out of the simulation, where it would spread into velocities and
// positions.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
} // namespace

namespace draw {
void setParticlesListener(std::function<void(const std::string&, const char*)> listener) {
    g_listener = std::move(listener);
}
} // namespace draw

float Particles::random01() {
    // splitmix64: small, fast and the same on every platform.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

// Does nothing while hidden or disabled. Live particles of an earlier play stay, and they count
// towards maxParticles.
void Particles::play() {
    if (!isActiveAndEnabled()) return;
    emitting_ = true;
    cycleDone_ = false;
    cycleTime_ = 0;
    pending_ = 0;
    // Counting plays gives each play its own sequence, yet a run with the same seed and the same
    // plays repeats exactly.
    rng_ = static_cast<uint64_t>(static_cast<uint32_t>(seed)) * 0x100000001B3ull +
           static_cast<uint64_t>(++plays_);
    notify(*this, "play");
    emit(burst);
}

// Clearing cycleDone_ makes isPlaying() false at once, even while particles are still alive.
void Particles::stop() {
    emitting_ = false;
    cycleDone_ = false;
    notify(*this, "stop");
}

void Particles::clear() { live_.clear(); }

bool Particles::isPlaying() const { return emitting_ || (cycleDone_ && !live_.empty()); }

// Particles beyond maxParticles are dropped, not owed: update() has already taken them off
// pending_.
void Particles::emit(int count) {
    for (int i = 0; i < count && static_cast<int>(live_.size()) < maxParticles; ++i)
        spawn();
}

void Particles::spawn() {
    const Vec3 origin = transform().position();
    const float base = direction + transform().eulerAngles().z;
    // The spread is centred on the direction: 90 with a spread of 60 gives angles from 60 up to
    // 120 degrees.
    const float angle = (base + (random01() - 0.5f) * spread) * kDeg2Rad;
    // The square root spreads the starts evenly over the disc: with radius 2, a draw of 0.25 gives
    // 1, so a quarter of them fall in the inner quarter of the area.
    const float r = radius > 0 ? radius * std::sqrt(random01()) : 0;
    const float a = random01() * 2 * kPi;
    Particle p;
    p.position = {origin.x + r * std::cos(a), origin.y + r * std::sin(a)};
    p.velocity = Vec2{std::cos(angle), std::sin(angle)} * finiteOr(speed, 0);
    p.lifetime = std::max(0.0f, finiteOr(lifetime, 0));
    live_.push_back(p);
}

float Particles::sizeAt(const Particle& p) const {
    // A lifetime of zero counts as fully aged, which avoids dividing by zero.
    const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1;
    return startSize + (endSize - startSize) * t;
}

Color Particles::colorAt(const Particle& p) const {
    const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1;
    return lerp(startColor, endColor, t);
}

void Particles::onEnable() {
    if (playOnAwake) play();
}

void Particles::onDisable() {
    emitting_ = false;
    cycleDone_ = false;
    live_.clear();
}

void Particles::update() {
    const float dt = engine().time().deltaTime;
    const float g = finiteOr(gravity, 0);
    for (auto& p : live_) {
        p.age += dt;
        p.velocity.y -= g * dt;
        p.position += p.velocity * dt;
    }
    live_.erase(std::remove_if(live_.begin(), live_.end(),
                               [](const Particle& p) { return p.age >= p.lifetime; }),
                live_.end());
    // Without this, a later emit() would make the finished cycle look as if it were playing again.
    if (cycleDone_ && live_.empty()) cycleDone_ = false;
    if (!emitting_) return;

    const float cycle = std::max(0.0f, finiteOr(duration, 0));
    const float perSecond = std::max(0.0f, finiteOr(rate, 0));
    float left = dt;
    while (left > 0 && emitting_) {
        // One frame can cross the end of a cycle: with duration 1, cycleTime_ 0.75 and dt 0.5,
        // 0.25 goes to this cycle and 0.25 to the next, with the burst between them.
        const float span = std::min(left, cycle - cycleTime_);
        pending_ += perSecond * std::max(0.0f, span);
        // At rate 10 and dt 0.016 each frame adds 0.16, so the seventh reaches 1.12, emits one
        // particle and carries 0.12 over.
        const int n = static_cast<int>(pending_ + 1e-4f); // float sums fall just short
        pending_ -= static_cast<float>(n);
        emit(n);
        cycleTime_ += std::max(0.0f, span);
        left -= std::max(0.0f, span);
        if (cycleTime_ < cycle) break;
        if (!loop) {
            emitting_ = false;
            cycleDone_ = !live_.empty();
        } else {
            cycleTime_ = 0;
            emit(burst);
            // Such a cycle uses up no time, so left would never shrink and the loop would not end.
            if (cycle <= 0) break; // a zero-length cycle bursts once a frame
        }
    }
}

SALON_REFLECT(Particles, r) {
    r.field("playOnAwake", &Particles::playOnAwake);
    r.field("loop", &Particles::loop);
    r.field("duration", &Particles::duration);
    r.field("rate", &Particles::rate);
    r.field("burst", &Particles::burst);
    r.field("maxParticles", &Particles::maxParticles);
    r.field("lifetime", &Particles::lifetime);
    r.field("speed", &Particles::speed);
    r.field("direction", &Particles::direction);
    r.field("spread", &Particles::spread);
    r.field("radius", &Particles::radius);
    r.field("gravity", &Particles::gravity);
    r.field("startSize", &Particles::startSize);
    r.field("endSize", &Particles::endSize);
    r.field("startColor", &Particles::startColor);
    r.field("endColor", &Particles::endColor);
    r.field("sprite", &Particles::sprite);
    r.field("sortingLayer", &Particles::sortingLayer);
    r.field("order", &Particles::order);
    r.field("seed", &Particles::seed);
    r.property<bool>("playing", &Particles::isPlaying, [](Particles* p, bool on) {
        if (on)
            p->play();
        else
            p->stop();
    });
    r.property<int>("alive", &Particles::aliveCount,
                    [](Particles*, int) { contentError("Particles.alive is read only"); });
    r.method("Play", &Particles::play);
    r.method("Stop", &Particles::stop);
    r.method("Clear", &Particles::clear);
    r.method("Emit", &Particles::emit);
}

} // namespace engine
