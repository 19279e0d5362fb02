// A small engine with a hand-made sprite catalogue and recorders for the events that leave
// the drawing and sound state, shared by the UI, drawing and sound tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scenes.h"
#include "nlohmann/json.hpp"

namespace uitest {

// Writes every call it gets into the journal ("label:Poke", "label:down", ...).
class UiProbe : public engine::Component {
    SALON_COMPONENT(UiProbe)
public:
    std::string label = "?";
    void Poke() { note("Poke"); }
    void PokeWith(int n) { note("Poke" + std::to_string(n)); }
    void onPointerDown(const engine::PointerEvent&) override { note("down"); }
    void onPointerUp(const engine::PointerEvent&) override { note("up"); }
    void onPointerClick(const engine::PointerEvent&) override { note("click"); }
    static std::vector<std::string> journal;

private:
    void note(const std::string& what) { journal.push_back(label + ":" + what); }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads a scene given as its JSON objects list.
    void load(const nlohmann::json& objects, const std::string& name = "Fixture");
    engine::GameObject& find(const std::string& path);
    template <class T> T& get(const std::string& path) {
        auto* c = find(path).getComponent<T>();
        if (!c) throw std::runtime_error(path + " has no " + T::staticTypeName());
        return *c;
    }
    // Lines of this test's log that start with "content error:".
    std::vector<std::string> contentErrors() const;

    std::unique_ptr<engine::Engine> engine_;
    size_t logStart_ = 0;
};

} // namespace uitest
