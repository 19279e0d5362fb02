// The washing scene's busiest frames and its contacts beside Box2D.
//
// Frames: the shipped HairWashing scene with every target loaded; the oil dropper (and then
// the sponge) is held and carried along a fixed sweep over the hair, one pointer move a frame.
// One iteration is one frame without drawing. p95_us is the 95th percentile of the busiest
// frames, those in which the tool counted a target; all_median_us and all_p95_us cover every
// frame, updateMicros is the engine's own update time (the driver's stats.updateMicros).
//
// Contacts: the collider set of all seven characters' targets, read from the scene file, with
// the sponge's box (turned 45 degrees, as while dragged) swept over it; ours (resting trigger
// circles, a box under a Body) beside Box2D's sensors (circles on a static body, the box on a
// dynamic one). Before timing, both are stepped along the sweep and must touch the same
// targets, allowing for Box2D's 0.01 polygon skin.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/camera.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "game/washing/references.h"
#include "game/washing/target_counters.h"
#include "game/washing/wash_tools.h"

#ifdef SALON_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

namespace {

using engine::Vec2;
using engine::Vec3;

const std::string kContent = std::string(SALON_SOURCE_DIR) + "/content";

// A serpentine over the hair of the characters (world), 0.1 apart along each row.
std::vector<Vec2> sweep() {
    std::vector<Vec2> out;
    bool right = true;
    for (float y = 2.3f; y >= 0.2f; y -= 0.25f) {
        for (int i = 0; i <= 24; ++i) {
            const float x = -1.2f + 0.1f * float(right ? i : 24 - i);
            out.push_back({x, y});
        }
        right = !right;
    }
    return out;
}

struct Percentiles {
    std::vector<double> micros, contactMicros; // every frame; frames that counted a target
    void report(benchmark::State& state, double updateMicros) {
        if (micros.empty()) return;
        auto p95 = [](std::vector<double>& v) {
            std::sort(v.begin(), v.end());
            return v[std::min(v.size() - 1, v.size() * 95 / 100)];
        };
        if (!contactMicros.empty()) {
            state.counters["p95_us"] = p95(contactMicros);
            state.counters["median_us"] = contactMicros[contactMicros.size() / 2];
            state.counters["busy_frames"] = static_cast<double>(contactMicros.size());
        }
        state.counters["all_p95_us"] = p95(micros);
        state.counters["all_median_us"] = micros[micros.size() / 2];
        state.counters["max_us"] = micros.back();
        state.counters["updateMicros"] = updateMicros;
    }
};

// ---- frames ------------------------------------------------------------------------------

struct WashingRun {
    std::unique_ptr<engine::Engine> engine;
    explicit WashingRun(int character) {
        engine::log::setEcho(false);
        engine::Engine::Config config;
        config.contentDir = kContent;
        config.seed = 5;
        engine = std::make_unique<engine::Engine>(config);
        engine->prefs().setInt("CharacterNumber", character);
        engine->scenes().loadCatalogue();
        engine->scenes().loadNow("HairWashing");
        engine->stepFrames(2);
    }
    engine::GameObject& at(const std::string& path) { return *engine->find(path); }
    engine::input::Input& input() { return engine->system<engine::input::Input>(); }
    Vec2 screen(Vec2 world) { return engine::worldToScreen(*engine, Vec3(world)); }
    // Every target of the character countable again (a new pass of the sweep).
    void rearm(int character) {
        auto* hub = game::References::instance();
        for (auto list : {game::TargetList::OilMask, game::TargetList::ShampoDrops,
                          game::TargetList::shampoBubbles, game::TargetList::waterDrops})
            for (auto& t : *hub->listOf(character, list))
                t->getComponent<engine::CircleCollider>()->setEnabled(true);
    }
};

void frameSweep(benchmark::State& state, const char* toolPath, bool sponge) {
    const int character = 1;
    WashingRun run(character);
    if (sponge) {
        // The sponge's stage, as the shampoo's end leaves it: home, started.
        run.at("OilDropper").setActive(false);
        run.at(toolPath).transform().setPosition({0, -2.2f, 0});
        run.at(toolPath).getComponent<game::spongeDrage>()->InitValue();
        run.engine->stepFrames(1);
    }
    const auto path = sweep();
    run.input().pointerDown(run.screen({0, -2.2f}));
    run.engine->stepFrames(1);
    auto* counter = dynamic_cast<game::WashCounter*>(run.at(toolPath).getComponent("WashCounter"));
    Percentiles p;
    double update = 0;
    long long counted = 0;
    int last = counter->contacts();
    size_t i = 0;
    for (auto _ : state) {
        if (i > 0 && i % path.size() == 0) run.rearm(character);
        counted += counter->contacts() - last;
        last = counter->contacts();
        run.input().pointerMove(run.screen(path[i % path.size()]));
        const auto t0 = std::chrono::steady_clock::now();
        run.engine->step(1.0f / 60);
        const auto t1 = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        state.SetIterationTime(us / 1e6);
        p.micros.push_back(us);
        if (counter->contacts() != last) p.contactMicros.push_back(us);
        update += run.engine->lastUpdateMicros();
        ++i;
    }
    p.report(state, update / double(std::max<size_t>(1, i)));
    state.counters["objects"] = double(run.engine->objectCount());
    state.counters["contacts_per_pass"] =
        double(counted) * double(path.size()) / double(std::max<size_t>(1, i));
}

void BM_Frame_OilSweep(benchmark::State& state) { frameSweep(state, "OilDropper", false); }
void BM_Frame_SpongeSweep(benchmark::State& state) { frameSweep(state, "Sponge", true); }
BENCHMARK(BM_Frame_OilSweep)->UseManualTime()->Iterations(2000);
BENCHMARK(BM_Frame_SpongeSweep)->UseManualTime()->Iterations(2000);

// ---- contacts ----------------------------------------------------------------------------

struct Circle {
    Vec2 at;
    float radius;
};

// Every target of the seven characters, as the scene file places them.
const std::vector<Circle>& washingTargets() {
    static const std::vector<Circle> targets = [] {
        WashingRun run(1);
        for (int c = 1; c <= 7; ++c)
            run.at("Characters/Char" + std::to_string(c)).setActive(true);
        std::vector<Circle> out;
        auto* hub = game::References::instance();
        for (int c = 1; c <= 7; ++c)
            for (auto list : {game::TargetList::OilMask, game::TargetList::ShampoDrops,
                              game::TargetList::shampoBubbles, game::TargetList::waterDrops})
                for (auto& t : *hub->listOf(c, list)) {
                    const auto* circle = t->getComponent<engine::CircleCollider>();
                    const Vec3 s = t->transform().lossyScale();
                    out.push_back({t->transform().position().xy(),
                                   circle->radius * std::max(std::fabs(s.x), std::fabs(s.y))});
                }
        return out;
    }();
    return targets;
}

constexpr Vec2 kToolSize{1.6f, 1.1f}; // the sponge's box
constexpr float kToolAngle = 45;

// The distance from a point to the turned box's area (0 inside).
float distanceToTool(Vec2 toolAt, Vec2 p) {
    const float a = -kToolAngle * engine::kDeg2Rad;
    const Vec2 d = p - toolAt;
    const Vec2 local{d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a)};
    const float ox = std::max(0.0f, std::fabs(local.x) - kToolSize.x / 2);
    const float oy = std::max(0.0f, std::fabs(local.y) - kToolSize.y / 2);
    return std::sqrt(ox * ox + oy * oy);
}

// Notes which targets touch the tool, from its enter and exit reports.
class WashBenchTouches final : public engine::Component {
    SALON_COMPONENT(WashBenchTouches)
public:
    std::set<int> touching;
    void onTriggerEnter(engine::Collider& o) override { touching.insert(indexOf(o)); }
    void onTriggerExit(engine::Collider& o) override { touching.erase(indexOf(o)); }
    static int indexOf(engine::Collider& o) { return engine::parseInt(o.gameObject().name()); }
};
SALON_REFLECT(WashBenchTouches, r) {}

struct OurContacts {
    engine::Engine engine{engine::Engine::Config{}};
    engine::GameObject* tool = nullptr;
    WashBenchTouches* touches = nullptr;
    explicit OurContacts(const std::vector<Circle>& targets) {
        for (size_t i = 0; i < targets.size(); ++i) {
            auto& o = engine.createObject(std::to_string(i));
            o.transform().setPosition({targets[i].at, 0});
            auto& c = o.addComponent<engine::CircleCollider>();
            c.radius = targets[i].radius;
            c.isTrigger = true;
        }
        tool = &engine.createObject("Tool");
        tool->transform().setLocalEulerAngles({0, 0, kToolAngle});
        auto& box = tool->addComponent<engine::BoxCollider>();
        box.size = kToolSize;
        box.isTrigger = true;
        tool->addComponent<engine::Body>();
        touches = &tool->addComponent<WashBenchTouches>();
    }
    void step(Vec2 at) {
        tool->transform().setPosition({at, 0});
        engine::physics::physics().step();
    }
};

#ifdef SALON_HAVE_BOX2D
struct Box2dContacts {
    b2World world{b2Vec2(0, 0)};
    b2Body* tool = nullptr;
    explicit Box2dContacts(const std::vector<Circle>& targets) {
        b2BodyDef sd;
        sd.type = b2_staticBody;
        b2Body* head = world.CreateBody(&sd);
        for (size_t i = 0; i < targets.size(); ++i) {
            b2CircleShape circle;
            circle.m_p.Set(targets[i].at.x, targets[i].at.y);
            circle.m_radius = targets[i].radius;
            b2FixtureDef fd;
            fd.shape = &circle;
            fd.isSensor = true;
            fd.userData.pointer = i;
            head->CreateFixture(&fd);
        }
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.allowSleep = false;
        bd.gravityScale = 0;
        tool = world.CreateBody(&bd);
        b2PolygonShape box;
        box.SetAsBox(kToolSize.x / 2, kToolSize.y / 2);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.isSensor = true;
        fd.density = 1;
        tool->CreateFixture(&fd);
    }
    void step(Vec2 at) {
        tool->SetTransform(b2Vec2(at.x, at.y), kToolAngle * engine::kDeg2Rad);
        world.Step(1.0f / 60, 8, 3);
    }
    std::set<int> touching() {
        std::set<int> out;
        for (b2ContactEdge* e = tool->GetContactList(); e; e = e->next)
            if (e->contact->IsTouching()) {
                b2Fixture* a = e->contact->GetFixtureA();
                b2Fixture* other = a->GetBody() == tool ? e->contact->GetFixtureB() : a;
                out.insert(int(other->GetUserData().pointer));
            }
        return out;
    }
};

// Both along the whole sweep: the targets touched after each step, differences outside the
// skin counted as disagreements.
struct Agreement {
    long long steps = 0, touches = 0, withinSkin = 0, disagreements = 0;
};
Agreement compare(const std::vector<Circle>& targets) {
    OurContacts ours(targets);
    Box2dContacts theirs(targets);
    Agreement a;
    for (Vec2 at : sweep()) {
        ours.step(at);
        theirs.step(at);
        const std::set<int> b = theirs.touching();
        ++a.steps;
        a.touches += long(ours.touches->touching.size());
        std::set<int> all = ours.touches->touching;
        all.insert(b.begin(), b.end());
        for (int i : all) {
            if (ours.touches->touching.count(i) && b.count(i)) continue;
            const float gap = distanceToTool(at, targets[size_t(i)].at) - targets[size_t(i)].radius;
            if (gap >= -1e-4f && gap <= b2_polygonRadius + 1e-4f)
                ++a.withinSkin;
            else
                ++a.disagreements;
        }
    }
    return a;
}
#endif

void BM_Contacts_Ours(benchmark::State& state) {
    engine::log::setEcho(false);
    const auto& targets = washingTargets();
    OurContacts ours(targets);
    const auto path = sweep();
    size_t i = 0;
    for (auto _ : state)
        ours.step(path[i++ % path.size()]);
    state.counters["targets"] = double(targets.size());
    state.counters["touching_at_end"] = double(ours.touches->touching.size());
}
BENCHMARK(BM_Contacts_Ours);

#ifdef SALON_HAVE_BOX2D
void BM_Contacts_Box2D(benchmark::State& state) {
    const auto& targets = washingTargets();
    const Agreement a = compare(targets);
    if (a.disagreements > 0) {
        state.SkipWithError("ours and Box2D touch different targets");
        return;
    }
    Box2dContacts theirs(targets);
    const auto path = sweep();
    size_t i = 0;
    for (auto _ : state)
        theirs.step(path[i++ % path.size()]);
    state.counters["targets"] = double(targets.size());
    state.counters["touches_per_step"] = double(a.touches) / double(a.steps);
    state.counters["within_skin"] = double(a.withinSkin);
    state.counters["disagreements"] = double(a.disagreements);
}
BENCHMARK(BM_Contacts_Box2D);
#endif

} // namespace
BENCHMARK_MAIN();
