// Contact detection on a washing-like set, ours beside Box2D's sensors on the same shapes,
// and pointer hit tests over many colliders.
//
// The set: one tool box (1.2 x 0.5, turned 45 degrees, as while it is dragged) moved along a
// loop over a head of 300 resting trigger spots, half circles and half boxes. One iteration
// is one move and one physics step with its reports. The counters give the enters seen per
// loop of the path, so the two engines can be checked to see the same contacts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

#ifdef SALON_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

namespace {

using engine::Vec2;

struct Spot {
    Vec2 at;
    bool circle;
    float size; // radius, or the side of a square
};

// Spots laid out like the washing scene's targets: rings of drops over a head.
std::vector<Spot> headSpots(int count) {
    std::vector<Spot> out;
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        const float angle = next() * 2 * engine::kPi;
        const float r = std::sqrt(next()) * 2.2f;
        out.push_back({{r * std::cos(angle), 1.0f + r * std::sin(angle) * 1.2f},
                       i % 2 == 0,
                       i % 2 == 0 ? 0.12f + 0.06f * next() : 0.2f + 0.1f * next()});
    }
    return out;
}

constexpr int kPathSteps = 240; // one loop of the drag, 4 s at 60 frames a second
Vec2 pathPoint(int step) {
    const float t = float(step % kPathSteps) / kPathSteps * 2 * engine::kPi;
    return {2.0f * std::sin(t), 1.0f + 1.8f * std::sin(2 * t)};
}
constexpr float kToolAngle = 45;
constexpr Vec2 kToolSize{1.2f, 0.5f};

class EnterCounter final : public engine::Component {
    SALON_COMPONENT(EnterCounter)
public:
    long long enters = 0, exits = 0;
    void onTriggerEnter(engine::Collider&) override { ++enters; }
    void onTriggerExit(engine::Collider&) override { ++exits; }
};
SALON_REFLECT(EnterCounter, r) {}

struct OurScene {
    engine::Engine engine{engine::Engine::Config{}};
    engine::GameObject* tool = nullptr;
    EnterCounter* counter = nullptr;
    explicit OurScene(const std::vector<Spot>& spots) {
        for (size_t i = 0; i < spots.size(); ++i) {
            auto& o = engine.createObject("Spot" + std::to_string(i));
            o.transform().setPosition({spots[i].at, 0});
            if (spots[i].circle) {
                auto& c = o.addComponent<engine::CircleCollider>();
                c.radius = spots[i].size;
                c.isTrigger = true;
            } else {
                auto& b = o.addComponent<engine::BoxCollider>();
                b.size = {spots[i].size, spots[i].size};
                b.isTrigger = true;
            }
        }
        tool = &engine.createObject("Tool");
        tool->transform().setLocalEulerAngles({0, 0, kToolAngle});
        auto& box = tool->addComponent<engine::BoxCollider>();
        box.size = kToolSize;
        box.isTrigger = true;
        tool->addComponent<engine::Body>();
        counter = &tool->addComponent<EnterCounter>();
    }
};

void BM_Contacts_Ours(benchmark::State& state) {
    const auto spots = headSpots(int(state.range(0)));
    OurScene scene(spots);
    auto& physics = scene.engine.system<engine::physics::Physics>();
    int step = 0;
    long long tests = 0;
    for (auto _ : state) {
        scene.tool->transform().setPosition({pathPoint(step++), 0});
        physics.step();
        tests += physics.stats().pairTests;
    }
    const double loops = double(step) / kPathSteps;
    state.counters["enters_per_loop"] = double(scene.counter->enters) / loops;
    state.counters["tests_per_step"] = double(tests) / double(step);
    state.counters["grid_rebuilds"] = physics.stats().gridRebuilds;
}
BENCHMARK(BM_Contacts_Ours)->Arg(300)->Arg(1000);

// The washing scene switches each counted spot's collider off, which rebuilds the grid of
// resting colliders on the next step: the same drag with one spot switched each step.
void BM_Contacts_OursSwitchingSpots(benchmark::State& state) {
    const auto spots = headSpots(int(state.range(0)));
    OurScene scene(spots);
    auto& physics = scene.engine.system<engine::physics::Physics>();
    auto colliders = scene.engine.findComponents<engine::Collider>(true);
    int step = 0;
    for (auto _ : state) {
        engine::Collider* c = colliders[size_t(step) % colliders.size()];
        if (c->gameObject().name() != "Tool") c->setEnabled(!c->enabled());
        scene.tool->transform().setPosition({pathPoint(step++), 0});
        physics.step();
    }
    state.counters["grid_rebuilds_per_step"] = double(physics.stats().gridRebuilds) / step;
}
BENCHMARK(BM_Contacts_OursSwitchingSpots)->Arg(300);

#ifdef SALON_HAVE_BOX2D
struct Listener final : b2ContactListener {
    long long enters = 0, exits = 0;
    void BeginContact(b2Contact*) override { ++enters; }
    void EndContact(b2Contact*) override { ++exits; }
};

struct Box2dScene {
    b2World world{b2Vec2(0, 0)};
    b2Body* tool = nullptr;
    Listener listener;
    explicit Box2dScene(const std::vector<Spot>& spots) {
        world.SetContactListener(&listener);
        for (const Spot& s : spots) {
            b2BodyDef bd;
            bd.type = b2_staticBody;
            bd.position.Set(s.at.x, s.at.y);
            b2Body* body = world.CreateBody(&bd);
            b2FixtureDef fd;
            fd.isSensor = true;
            b2CircleShape circle;
            b2PolygonShape square;
            if (s.circle) {
                circle.m_radius = s.size;
                fd.shape = &circle;
            } else {
                square.SetAsBox(s.size / 2, s.size / 2);
                fd.shape = &square;
            }
            body->CreateFixture(&fd);
        }
        // Sensors only report against a dynamic body: the tool is one, without gravity and
        // never asleep, moved by hand like ours.
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.allowSleep = false;
        bd.gravityScale = 0;
        bd.angle = kToolAngle * engine::kDeg2Rad;
        tool = world.CreateBody(&bd);
        b2PolygonShape box;
        box.SetAsBox(kToolSize.x / 2, kToolSize.y / 2);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.isSensor = true;
        fd.density = 1;
        tool->CreateFixture(&fd);
    }
};

void BM_Contacts_Box2D(benchmark::State& state) {
    const auto spots = headSpots(int(state.range(0)));
    Box2dScene scene(spots);
    int step = 0;
    for (auto _ : state) {
        const Vec2 p = pathPoint(step++);
        scene.tool->SetTransform(b2Vec2(p.x, p.y), kToolAngle * engine::kDeg2Rad);
        scene.world.Step(1.0f / 60, 8, 3);
    }
    const double loops = double(step) / kPathSteps;
    state.counters["enters_per_loop"] = double(scene.listener.enters) / loops;
}
BENCHMARK(BM_Contacts_Box2D)->Arg(300)->Arg(1000);
#endif

// The top collider under a point among 1,000 resting ones (a board of spots) and one
// moving, as a press asks it. What moved is read once per frame (BM_SyncTransforms).
void BM_PointerHit(benchmark::State& state) {
    engine::Engine e{engine::Engine::Config{}};
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        // Appended, not prefixed: GCC 12 at -O3 reports a false -Wrestrict on "S" + string.
        std::string name = "S";
        name += std::to_string(i);
        auto& o = e.createObject(name);
        o.transform().setPosition({float(i % 40) * 0.25f - 5, float(i / 40) * 0.25f - 3, 0});
        if (i % 2)
            o.addComponent<engine::CircleCollider>().radius = 0.1f;
        else
            o.addComponent<engine::BoxCollider>().size = {0.2f, 0.2f};
    }
    auto& tool = e.createObject("Tool");
    tool.addComponent<engine::BoxCollider>().size = {1, 1};
    tool.addComponent<engine::Body>();
    auto& physics = e.system<engine::physics::Physics>();
    physics.syncTransforms();
    uint32_t seed = 7;
    long long found = 0;
    for (auto _ : state) {
        seed = seed * 1664525u + 1013904223u;
        const Vec2 p{float((seed >> 8) & 1023) / 1023 * 10 - 5, float(seed >> 18) / 16383 * 6 - 3};
        found += physics.colliderAt(p) != nullptr;
    }
    state.counters["hit_ratio"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_PointerHit)->Arg(1000);

// Reading what moved: once per step, and once at the input stage while the pointer is held.
// Here the mover moves each time and the resting ones do not.
void BM_SyncTransforms(benchmark::State& state) {
    engine::Engine e{engine::Engine::Config{}};
    for (int i = 0; i < int(state.range(0)); ++i) {
        // Appended, not prefixed: GCC 12 at -O3 reports a false -Wrestrict on "S" + string.
        std::string name = "S";
        name += std::to_string(i);
        auto& o = e.createObject(name);
        o.transform().setPosition({float(i % 40) * 0.25f, float(i / 40) * 0.25f, 0});
        o.addComponent<engine::CircleCollider>().radius = 0.1f;
    }
    auto& tool = e.createObject("Tool");
    tool.addComponent<engine::BoxCollider>();
    tool.addComponent<engine::Body>();
    auto& physics = e.system<engine::physics::Physics>();
    int step = 0;
    for (auto _ : state) {
        tool.transform().setPosition({pathPoint(step++), 0});
        physics.syncTransforms();
    }
}
BENCHMARK(BM_SyncTransforms)->Arg(300)->Arg(1000);

} // namespace
BENCHMARK_MAIN();
