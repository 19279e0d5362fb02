#include "platform/ads/ad_screen.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "platform/sim_thread.h"

namespace platform::ads {

namespace {
void setPaused(bool paused) {
    if (auto* e = engine::Engine::currentOrNull()) e->setApplicationPaused(paused);
}

engine::draw::Quad rect(float x, float y, float w, float h, engine::Color c) {
    engine::draw::Quad q;
    q.corners[0] = {x, y};
    q.corners[1] = {x + w, y};
    q.corners[2] = {x + w, y + h};
    q.corners[3] = {x, y + h};
    q.uv[0] = {0, 0};
    q.uv[1] = {1, 0};
    q.uv[2] = {1, 1};
    q.uv[3] = {0, 1};
    q.color = c;
    return q;
}

// The close box: a square in the top right corner, an eighth of the screen's width.
struct Box {
    float x, y, size;
};
Box closeBox(int w) {
    float size = static_cast<float>(w) / 8;
    return {static_cast<float>(w) - size * 1.25f, size * 0.25f, size};
}
} // namespace

bool AdScreen::present(FullScreenShow show) {
    if (current_) return false;
    current_ = std::move(show);
    shownAt_ = frameNow();
    setPaused(true);
    return true;
}

double AdScreen::shownFor() const { return current_ ? frameNow() - shownAt_ : 0; }

void AdScreen::end(bool completed) {
    auto show = std::move(*current_);
    current_.reset();
    if (show.onEnd) show.onEnd(completed);
    setPaused(false);
}

std::string AdScreen::close() {
    if (!current_) return "no ad is on screen";
    end(shownFor() >= current_->length);
    return "";
}

std::string AdScreen::watch() {
    if (!current_) return "no ad is on screen";
    end(true);
    return "";
}

bool AdScreen::pointerDown(engine::Vec2 p, int screenW, int) {
    if (!current_) return false;
    Box b = closeBox(screenW);
    if (p.x >= b.x && p.x <= b.x + b.size && p.y >= b.y && p.y <= b.y + b.size) close();
    return true;
}

void AdScreen::setBanner(const void* key, std::optional<BannerPlacement> placement) {
    std::lock_guard g(bannersLock_);
    auto it = std::find_if(banners_.begin(), banners_.end(),
                           [&](const auto& e) { return e.first == key; });
    if (!placement) {
        if (it != banners_.end()) banners_.erase(it);
    } else if (it != banners_.end()) {
        it->second = std::move(*placement);
    } else {
        banners_.emplace_back(key, std::move(*placement));
    }
}

std::vector<BannerPlacement> AdScreen::banners() const {
    std::lock_guard g(bannersLock_);
    std::vector<BannerPlacement> out;
    for (auto& [k, b] : banners_)
        out.push_back(b);
    return out;
}

void AdScreen::appendQuads(engine::draw::DrawList& list, int screenW, int screenH) const {
    float unit = static_cast<float>(screenW) / kScreenUnits;
    for (const auto& b : banners()) {
        float w = static_cast<float>(b.width) * unit, h = static_cast<float>(b.height) * unit;
        float x = (static_cast<float>(screenW) - w) * static_cast<float>(b.hAlign + 1) / 2;
        float y = (static_cast<float>(screenH) - h) * static_cast<float>(b.vAlign + 1) / 2;
        engine::Color c = b.network == Network::Primary ? engine::Color{0.85f, 0.87f, 0.95f, 1}
                                                        : engine::Color{0.95f, 0.88f, 0.80f, 1};
        list.quads.push_back(rect(x, y, w, h, {0.2f, 0.2f, 0.25f, 1}));
        list.quads.push_back(rect(x + 2, y + 2, w - 4, h - 4, c));
    }
    if (!current_) return;
    float w = static_cast<float>(screenW), h = static_cast<float>(screenH);
    list.quads.push_back(rect(0, 0, w, h, {0.08f, 0.08f, 0.12f, 1}));
    list.quads.push_back(rect(w * 0.1f, h * 0.3f, w * 0.8f, h * 0.4f,
                              current_->network == Network::Primary
                                  ? engine::Color{0.30f, 0.45f, 0.85f, 1}
                                  : engine::Color{0.85f, 0.45f, 0.30f, 1}));
    // How far the ad has run: a bar that fills over its length.
    double run = current_->length > 0 ? std::min(1.0, shownFor() / current_->length) : 1.0;
    list.quads.push_back(
        rect(0, h - h / 80, w * static_cast<float>(run), h / 80, {1, 0.85f, 0.2f, 1}));
    Box b = closeBox(screenW);
    list.quads.push_back(rect(b.x, b.y, b.size, b.size, {0.9f, 0.9f, 0.9f, 1}));
}

void AdScreen::reset() {
    current_.reset();
    std::lock_guard g(bannersLock_);
    banners_.clear();
}

} // namespace platform::ads
