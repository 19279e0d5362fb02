/*
 * Gives the engine tests a shared journal, reflected component types and a fixture that builds a
 * fresh engine for each test. Components and coroutines write lines through note(), and tests
 * compare the journal as a whole or filter it by event. The journal, the log and the asset lookup
 * are global to the process, so the fixture's constructor resets them before it creates the
 * engine.
 */
#include "engine/support/probes.h"

namespace probes {

std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}
void note(const std::string& line) { journal().push_back(line); }

std::vector<std::string> notes(const std::string& event) {
    std::vector<std::string> out;
    const std::string suffix = ":" + event;
    // The colon is part of the suffix, so notes("poke") finds P:poke but not P:poke3. The length
    // check comes first because the subtraction would wrap on a shorter line.
    for (auto& l : journal())
        if (event.empty() || (l.size() >= suffix.size() &&
                              l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0))
            out.push_back(l);
    return out;
}

std::vector<std::string> contentErrors() {
    std::vector<std::string> out;
    for (auto& l : engine::log::lines())
        if (l.rfind("content error:", 0) == 0) out.push_back(l);
    return out;
}

// Scenes and by-name calls find members through these strings, so renaming one here breaks them
// without a compile error.
SALON_REFLECT(TProbe, r) {
    r.field("label", &TProbe::label);
    r.field("value", &TProbe::value);
    r.method("Poke", &TProbe::Poke);
    r.method("PokeWith", &TProbe::PokeWith);
    r.method("Fail", &TProbe::Fail);
}
SALON_REFLECT_DERIVED(TEarly, TProbe, r) { r.order(-10); }
SALON_REFLECT_DERIVED(TLate, TProbe, r) { r.order(10); }

SALON_REFLECT(TLinker, r) {
    r.field("target", &TLinker::target);
    r.field("probe", &TLinker::probe);
    r.field("list", &TLinker::list);
    r.field("onPoke", &TLinker::onPoke);
    r.field("number", &TLinker::number);
    r.field("speed", &TLinker::speed);
    r.field("flag", &TLinker::flag);
    r.field("text", &TLinker::text);
    r.field("offset", &TLinker::offset);
    r.field("tint", &TLinker::tint);
    r.field("picture", &TLinker::picture);
    r.field("sound", &TLinker::sound);
    r.field("numbers", &TLinker::numbers);
    r.method("Fire", &TLinker::Fire);
}

// Reads the frame at the moment of the call; before the first step that is 0.
std::string TScript::stamp(const std::string& what) {
    return what + "@" + std::to_string(engine::time().frame);
}
engine::Task TScript::Blink() {
    for (;;) {
        co_await engine::wait(0.25f);
        note(stamp("blink"));
    }
}
// Notes before waiting, so the first line falls in the frame that starts it; n of zero or less
// writes nothing.
engine::Task TScript::Count(int n) {
    for (int i = 0; i < n; ++i) {
        note(stamp("count"));
        co_await engine::nextFrame();
    }
}
SALON_REFLECT(TScript, r) {
    r.field("ticks", &TScript::ticks);
    r.method("Tick", &TScript::Tick);
    r.method("Once", &TScript::Once);
    r.method("Blink", &TScript::Blink);
    r.method("Count", &TScript::Count);
}

SALON_REFLECT(TQuiet, r) {}

engine::Ref<TSingleton> TSingleton::instance;
SALON_REFLECT(TSingleton, r) { r.staticField("instance", &TSingleton::instance); }

EngineTest::EngineTest() {
    engine::log::setEcho(false);
    engine::log::clear();
    journal().clear();
    engine::assets::setLookup(nullptr);
    engine::Engine::Config config;
    config.seed = 7;
    engine_ = std::make_unique<engine::Engine>(config);
}

EngineTest::~EngineTest() {
    // Done by hand so the engine, and the components in it, go before the lookup is cleared; the
    // member's own destructor would run after this body.
    engine_.reset();
    engine::assets::setLookup(nullptr);
}

void EngineTest::loadScene(const std::string& name, const nlohmann::json& file,
                           std::vector<std::string> others) {
    eng().scenes().registerScene(name, file);
    // The loaded scene comes first in the build list, followed by the others in the order given.
    std::vector<std::string> build{name};
    for (auto& o : others)
        build.push_back(o);
    eng().scenes().setCatalogue(build);
    eng().scenes().loadNow(name);
}

engine::GameObject& EngineTest::object(const std::string& path) {
    auto* o = eng().find(path);
    // Throwing makes a mistyped path fail the test with its name instead of dereferencing null.
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
}

} // namespace probes
