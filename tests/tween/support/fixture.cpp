/*
 * Gives each tween test a fresh engine with a fixed seed and an emptied log, registers the
 * components for reflection so that OnComplete can be called by name, and picks content errors out
 * of the log.
 */
#include "tween/support/fixture.h"

#include "engine/core/log.h"

namespace tweentest {

void TweenReceiver::OnComplete() {
    ++calls;
    seenPosition = transform().localPosition();
    seenFrame = engine::time().frame;
}

SALON_REFLECT(TweenReceiver, r) { r.method("OnComplete", &TweenReceiver::OnComplete); }
SALON_REFLECT(TweenPaint, r) {}
SALON_REFLECT(TweenTint, r) {}
SALON_REFLECT(TweenPanel, r) {}
SALON_REFLECT(TweenFrameProbe, r) {}

TweenTest::TweenTest() {
    engine::log::setEcho(false);
    // Lines left by an earlier test would otherwise show up in contentErrors().
    engine::log::clear();
    engine::Engine::Config config;
    config.seed = 11;
    engine_ = std::make_unique<engine::Engine>(config);
}

TweenTest::~TweenTest() { engine_.reset(); }

std::vector<std::string> TweenTest::contentErrors() {
    std::vector<std::string> out;
    for (auto& l : engine::log::lines())
        if (l.rfind("content error:", 0) == 0) out.push_back(l);
    return out;
}

} // namespace tweentest
