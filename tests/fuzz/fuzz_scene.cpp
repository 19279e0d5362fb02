// Fuzz target: arbitrary bytes as a scene file. The file is parsed, built, run for a few
// frames, copied and torn down; every fault must end as a logged content error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scenes.h"
#include "nlohmann/json.hpp"

namespace {

// Fields of every kind, methods of every argument kind, and calls that reach bindings.
class FuzzAll : public engine::Component {
    SALON_COMPONENT(FuzzAll)
public:
    int number = 0;
    float speed = 0;
    bool flag = false;
    std::string text;
    engine::Vec2 flat;
    engine::Vec3 offset;
    engine::Color tint;
    engine::Ref<engine::GameObject> target;
    engine::Ref<FuzzAll> peer;
    engine::SpriteAsset picture;
    engine::SoundAsset sound;
    engine::Event onPoke;
    std::vector<int> numbers;
    std::vector<engine::Ref<engine::GameObject>> list;
    std::vector<std::vector<float>> grid;

    void update() override {
        if (flag) onPoke.invoke();
        if (target && number % 3 == 1) target->setActive(!target->activeSelf());
        if (peer && number % 5 == 2) engine().destroy(peer->gameObject());
        if (number % 7 == 3) startCoroutine("Wander");
        if (number % 11 == 4) invoke("Fire", speed);
    }
    void Fire() { onPoke.invoke(); } // bindings may call it again: a loop in the content
    void Take(int n) { number += n; }
    void Scale(float f) { speed *= f; }
    void Say(std::string s) { text = std::move(s); }
    void Set(bool b) { flag = b; }
    void Adopt(engine::GameObject* o) {
        if (o && o != &gameObject() && !gameObject().isChildOf(*o)) o->setParent(&gameObject());
    }
    void Copy() {
        if (engine().objectCount() < 2000) engine().instantiate(gameObject());
    }
    engine::Task Wander() {
        co_await engine::wait(speed);
        co_await engine::nextFrame();
        if (target) target->transform().setLocalPosition(offset);
    }
};
SALON_REFLECT(FuzzAll, r) {
    r.field("number", &FuzzAll::number);
    r.field("speed", &FuzzAll::speed);
    r.field("flag", &FuzzAll::flag);
    r.field("text", &FuzzAll::text);
    r.field("flat", &FuzzAll::flat);
    r.field("offset", &FuzzAll::offset);
    r.field("tint", &FuzzAll::tint);
    r.field("target", &FuzzAll::target);
    r.field("peer", &FuzzAll::peer);
    r.field("picture", &FuzzAll::picture);
    r.field("sound", &FuzzAll::sound);
    r.field("onPoke", &FuzzAll::onPoke);
    r.field("numbers", &FuzzAll::numbers);
    r.field("list", &FuzzAll::list);
    r.field("grid", &FuzzAll::grid);
    r.method("Fire", &FuzzAll::Fire);
    r.method("Take", &FuzzAll::Take);
    r.method("Scale", &FuzzAll::Scale);
    r.method("Say", &FuzzAll::Say);
    r.method("Set", &FuzzAll::Set);
    r.method("Adopt", &FuzzAll::Adopt);
    r.method("Copy", &FuzzAll::Copy);
    r.method("Wander", &FuzzAll::Wander);
    r.order(-5);
}

const nlohmann::json kPrefabs = nlohmann::json::parse(R"({
  "dot": {"objects": [{"name": "Dot", "components": [{"type": "FuzzAll", "number": 1}],
          "children": [{"name": "Eye"}]}]},
  "loop": {"objects": [{"name": "Loop", "children": [{"prefab": "loop"}]}]},
  "wrap": {"name": "Wrap", "children": [{"prefab": "dot", "name": "Inner"}]}
})");

// Layout counts up to the loader's bounds are tested elsewhere; here they would only make each
// input slow. Large counts are cut down, leaving odd values (negative, fractional) as they are.
void clampLayouts(nlohmann::json& j, int budget = 8) {
    if (j.is_object()) {
        if (j.contains("layout") && j["layout"].is_object())
            for (const char* key : {"count", "columns", "rows"}) {
                auto& v = j["layout"][key];
                if (v.is_number() && v.get<double>() > budget) v = budget;
                if (v.is_null()) j["layout"].erase(key);
            }
        for (auto& [k, v] : j.items())
            clampLayouts(v, budget);
    } else if (j.is_array()) {
        for (auto& v : j)
            clampLayouts(v, budget);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::log::setEcho(false);
    auto file = nlohmann::json::parse(data, data + size, nullptr, false);
    if (file.is_discarded()) return 0;
    clampLayouts(file);
    {
        engine::Engine e(engine::Engine::Config{});
        auto& scenes = e.scenes();
        for (auto& [name, prefab] : kPrefabs.items())
            scenes.registerPrefab(name, prefab);
        scenes.registerPrefab("self", file); // a scene that names itself as a prefab
        scenes.registerScene("Fuzz", file);
        scenes.registerScene("Other", nlohmann::json::parse(R"({"objects": [{"name": "X"}]})"));
        scenes.setCatalogue({"Fuzz", "Other"});
        scenes.loadNow("Fuzz");
        e.stepFrames(3, 0.25f);
        for (auto* root : e.roots())
            if (e.objectCount() < 4000) e.instantiate(*root);
        e.stepFrames(2, 0.25f);
        scenes.load("Other");
        e.step(0.25f);
    }
    engine::log::clear();
    return 0;
}
