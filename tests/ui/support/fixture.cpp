/*
 * Builds and tears down the small engine that each UI, drawing and sound test runs on. SetUp first
 * resets the state that outlives a test, namely the probe journal, registered animations, audio
 * output and sprite catalogue, and creates the engine last, so that it starts on those. Tests then
 * load a scene from JSON and reach its objects by path. A missing object throws, which ends the
 * test with the path in the message.
 */
#include "ui/support/fixture.h"

#include "engine/assets/catalogue.h"
#include "engine/audio/output.h"
#include "engine/core/assets.h"
#include "engine/draw/animation.h"

namespace uitest {

std::vector<std::string> UiProbe::journal;

SALON_REFLECT(UiProbe, r) {
    r.field("label", &UiProbe::label);
    r.method("Poke", &UiProbe::Poke);
    r.method("PokeWith", &UiProbe::PokeWith);
}

void UiTest::SetUp() {
    engine::log::setEcho(false);
    // The log is not cleared between tests, so contentErrors() reads from this position on.
    logStart_ = engine::log::count();
    UiProbe::journal.clear();
    engine::anim::clearRegistered();
    engine::audio::setOutput(std::make_unique<engine::audio::Recorder>());

    // Two pictures on one page: 200 x 100 px and a 100 px square, at 100 px per unit.
    auto& cat = engine::assets::catalogue();
    cat.clear();
    engine::assets::SpriteInfo wide;
    wide.name = "test/wide";
    wide.page = 0;
    wide.width = 200;
    wide.height = 100;
    wide.uv[0] = 0;
    wide.uv[1] = 0;
    wide.uv[2] = 0.5f;
    wide.uv[3] = 0.25f;
    cat.addSprite(wide);
    engine::assets::SpriteInfo square;
    square.name = "test/square";
    square.page = 1;
    square.width = 100;
    square.height = 100;
    cat.addSprite(square);
    engine::assets::setLookup(nullptr);

    engine::Engine::Config config;
    config.seed = 7;
    config.screenWidth = 540;
    config.screenHeight = 960;
    engine_ = std::make_unique<engine::Engine>(config);
}

void UiTest::TearDown() {
    // The engine goes first, while the catalogue and the audio output it may still use are in
    // place.
    engine_.reset();
    engine::assets::catalogue().clear();
    engine::audio::setOutput(nullptr);
}

void UiTest::load(const nlohmann::json& objects, const std::string& name) {
    // The catalogue is replaced by this one name, so a second load leaves only the newest scene
    // listed.
    engine_->scenes().setCatalogue({name});
    engine_->scenes().registerScene(name, {{"objects", objects}});
    engine_->scenes().loadNow(name);
}

engine::GameObject& UiTest::find(const std::string& path) {
    auto* o = engine_->find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

std::vector<std::string> UiTest::contentErrors() const {
    std::vector<std::string> out;
    const auto& lines = engine::log::lines();
    for (size_t i = logStart_; i < lines.size(); ++i)
        if (lines[i].find("content error:") != std::string::npos) out.push_back(lines[i]);
    return out;
}

} // namespace uitest
