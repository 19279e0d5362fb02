/*
 * Puts simulated ads over the game, draws them and takes the pointer presses that land on them.
 * present() stores the one full-screen ad in current_ and pauses the game; close(), watch() or a
 * press and release on the close box lead to end(), which reports the result and resumes the game.
 * Banners live apart from this in banners_, behind bannersLock_, and are read through a copy.
 * Drawing and hit testing share bannerRects() and closeBox(), so what is seen and what can be
 * pressed stay in step.
 */
#include "platform/ads/ad_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/font.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "platform/sim_thread.h"

namespace platform::ads {

namespace {

// Does nothing when no engine exists, so ads can still be presented and ended without one.
void setPaused(bool paused) {
    if (auto* e = engine::Engine::currentOrNull()) e->setApplicationPaused(paused);
}

// A finger already down on the game when the ad opens is the ad's from then on.
void takePress(engine::input::PointerLayer& screen) {
    if (auto* e = engine::Engine::currentOrNull())
        if (auto* in = e->findSystem<engine::input::Input>()) in->handPressTo(screen);
}

// Corners run top left, top right, bottom right, bottom left, with y growing downwards and the uvs
// in the same order. Code that starts from this quad and replaces its corners must keep that
// order.
engine::draw::Quad rect(const ScreenRect& r, engine::Color c) {
    engine::draw::Quad q;
    q.corners[0] = {r.x, r.y};
    q.corners[1] = {r.x + r.w, r.y};
    q.corners[2] = {r.x + r.w, r.y + r.h};
    q.corners[3] = {r.x, r.y + r.h};
    q.uv[0] = {0, 0};
    q.uv[1] = {1, 0};
    q.uv[2] = {1, 1};
    q.uv[3] = {0, 1};
    q.color = c;
    return q;
}

// A bar of the given thickness from a to b.
engine::draw::Quad stroke(engine::Vec2 a, engine::Vec2 b, float thickness, engine::Color c) {
    engine::Vec2 d = b - a;
    const float len = d.length();
    // n is half the thickness at right angles to the bar. From (0,0) to (10,0) with thickness 4 it
    // is (0,2), giving corners (0,2), (10,2), (10,-2) and (0,-2). When a equals b it is zero,
    // which avoids a division by zero.
    const engine::Vec2 n =
        len > 0 ? engine::Vec2{-d.y / len, d.x / len} * (thickness / 2) : engine::Vec2{0, 0};
    engine::draw::Quad q = rect({}, c);
    q.corners[0] = a + n;
    q.corners[1] = b + n;
    q.corners[2] = b - n;
    q.corners[3] = a - n;
    return q;
}

// A finger is wider than the drawn box: presses a little outside it still count.
ScreenRect touchArea(const ScreenRect& box) {
    // The margin is a fifth of the width on every side, so a 70-pixel box answers over 98 pixels.
    const float m = box.w * 0.2f;
    return {box.x - m, box.y - m, box.w + 2 * m, box.h + 2 * m};
}

engine::Vec2 screenSize() {
    if (auto* e = engine::Engine::currentOrNull())
        return {static_cast<float>(e->screenWidth()), static_cast<float>(e->screenHeight())};
    return {540, 960};
}

void label(engine::draw::DrawList& list, const std::string& text, const ScreenRect& r, float size,
           engine::Color c) {
    auto& font = engine::assets::font();
    // Without a font the words are left out and the shapes are still drawn.
    if (!font.loaded()) return;
    engine::draw::Quad proto;
    proto.color = c;
    font.layout(text, {.size = size, .wrap = false}, {r.x, r.y, r.w, r.h}, proto, list.quads);
}

} // namespace

std::string adKindName(Format f) {
    switch (f) {
    case Format::Banner:
        return "banner";
    case Format::MREC:
        return "MREC";
    case Format::Interstitial:
        return "interstitial";
    case Format::Rewarded:
        return "rewarded";
    case Format::AppOpen:
        return "app-open";
    }
    return "ad";
}

bool AdScreen::present(FullScreenShow show) {
    // One full-screen ad at a time: a second one is refused and its onEnd is not called, so the
    // caller learns of it from the return value alone.
    if (current_) return false;
    // The rule must see show before it is moved away below. Its answer is held between 0 and the
    // length: 20 s for a 15 s ad becomes 15, so the close box comes no later than the ad's end.
    // The inner max keeps the clamp's upper bound from falling below its lower one.
    closeAfter_ = closeRule_ ? std::clamp(closeRule_(show), 0.0, std::max(0.0, show.length)) : 0;
    current_ = std::move(show);
    shownAt_ = frameNow();
    pressOnClose_ = false;
    takePress(*this);
    setPaused(true);
    return true;
}

double AdScreen::shownFor() const { return current_ ? frameNow() - shownAt_ : 0; }
double AdScreen::closeAfter() const { return current_ ? closeAfter_ : 0; }
bool AdScreen::closable() const { return current_ && shownFor() >= closeAfter_; }

ScreenRect AdScreen::closeBox(int screenW, int /*screenH*/) {
    const float w = static_cast<float>(screenW);
    // On a 540-pixel screen this gives a size of 70, unless kMinCloseBox is larger, then a margin
    // of 21 and a left edge at 540 - 70 - 21 = 449.
    const float size = std::max(kMinCloseBox, std::round(w * 0.13f));
    const float margin = std::round(size * 0.3f);
    return {w - size - margin, margin, size, size};
}

std::vector<std::pair<BannerPlacement, ScreenRect>> AdScreen::bannerRects(int screenW,
                                                                          int screenH) const {
    // Banner sizes are in units of which kScreenUnits span the screen's width. Height uses the
    // same scale, so a banner keeps its proportions on any screen shape.
    const float unit = static_cast<float>(screenW) / kScreenUnits;
    std::vector<std::pair<BannerPlacement, ScreenRect>> out;
    for (const auto& b : banners()) {
        const float w = static_cast<float>(b.width) * unit, h = static_cast<float>(b.height) * unit;
        // Alignment shares out the free space: -1 puts the banner at the left, 0 in the middle and
        // 1 at the right. With 60 pixels free, x is 0, 30 or 60. The next line does the same from
        // top to bottom.
        const float x = (static_cast<float>(screenW) - w) * static_cast<float>(b.hAlign + 1) / 2;
        const float y = (static_cast<float>(screenH) - h) * static_cast<float>(b.vAlign + 1) / 2;
        out.push_back({b, {x, y, w, h}});
    }
    return out;
}

void AdScreen::end(bool completed) {
    // Callers must have checked that current_ holds an ad. The show is moved out and current_
    // cleared before onEnd runs, so the callback already finds no ad on screen. The explicit reset
    // is needed because a moved-from optional still counts as full.
    auto show = std::move(*current_);
    current_.reset();
    pressOnClose_ = false;
    if (show.onEnd) show.onEnd(completed);
    setPaused(false);
}

std::string AdScreen::close() {
    if (!current_) return "no ad is on screen";
    // Completion depends on the time shown: a 5 s ad closed after 3 s reports false, and after 5 s
    // or more true. The close box's delay is not checked here; pointerUp() does that.
    end(shownFor() >= current_->length);
    return "";
}

std::string AdScreen::watch() {
    if (!current_) return "no ad is on screen";
    // Reports the ad as completed however long it has been on screen.
    end(true);
    return "";
}

// ---- the pointer ------------------------------------------------------------------------

std::string AdScreen::describeAt(engine::Vec2 p) const {
    // A full-screen ad takes the whole screen, so the point is not looked at and banners beneath
    // it are not reported.
    if (current_) return "the " + adKindName(current_->format) + " ad";
    const engine::Vec2 size = screenSize();
    for (const auto& [b, r] : bannerRects(static_cast<int>(size.x), static_cast<int>(size.y)))
        if (r.contains(p)) return "the " + adKindName(b.format) + " ad";
    return "";
}

std::string AdScreen::describe() const {
    return current_ ? "the " + adKindName(current_->format) + " ad" : "an ad banner";
}

// Relies on describeAt() returning an empty string where there is no ad, so a new kind of ad must
// be given a description there to catch presses.
bool AdScreen::covers(engine::Vec2 p) const { return !describeAt(p).empty(); }

engine::GameObject* AdScreen::pointerDown(engine::Vec2 p) {
    const engine::Vec2 size = screenSize();
    // The box must already be showing when the press begins. A finger put down too early does not
    // close the ad, even if it is held until the box appears.
    pressOnClose_ =
        closable() &&
        touchArea(closeBox(static_cast<int>(size.x), static_cast<int>(size.y))).contains(p);
    return nullptr; // the ad is no object of the game
}

void AdScreen::pointerUp(engine::Vec2 p) {
    // The flag is copied and cleared first, so it is spent whatever the release does. Closing
    // needs both press and release inside the touch area, so sliding off the box cancels.
    const bool onClose = pressOnClose_;
    pressOnClose_ = false;
    const engine::Vec2 size = screenSize();
    if (onClose && closable() &&
        touchArea(closeBox(static_cast<int>(size.x), static_cast<int>(size.y))).contains(p))
        close();
}

// ---- banners ----------------------------------------------------------------------------

void AdScreen::setBanner(const void* key, std::optional<BannerPlacement> placement) {
    // The key identifies a banner by its address. No placement removes it, and removing an unknown
    // key does nothing. An existing banner is replaced in its place in the list, which keeps the
    // drawing order.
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
    // The lock is held just while copying, so callers can lay out and draw without holding it.
    std::lock_guard g(bannersLock_);
    std::vector<BannerPlacement> out;
    for (auto& [k, b] : banners_)
        out.push_back(b);
    return out;
}

// ---- drawing ----------------------------------------------------------------------------

void AdScreen::appendQuads(engine::draw::DrawList& list, int screenW, int screenH) const {
    const engine::Color ink{0.12f, 0.12f, 0.16f, 1}, badge{1, 0.83f, 0.2f, 1};
    // A banner reads as a small advert for another game, as the networks' test creatives
    // do: a coloured strip, the game's icon, its name and line, and an install button.
    for (const auto& [b, r] : bannerRects(screenW, screenH)) {
        const bool primary = b.network == Network::Primary;
        const engine::Color strip =
            primary ? engine::Color{0.23f, 0.36f, 0.78f, 1} : engine::Color{0.86f, 0.40f, 0.24f, 1};
        const engine::Color icon =
            primary ? engine::Color{1, 0.78f, 0.25f, 1} : engine::Color{0.40f, 0.80f, 0.55f, 1};
        const engine::Color white{1, 1, 1, 1};
        list.quads.push_back(rect(r, strip));
        // The sizes below follow the strip's height: at 100 pixels the padding is 12 and the
        // icon's side 76. The minimum of 3 keeps a gap on very low strips.
        const float pad = std::max(3.0f, r.h * 0.12f), side = r.h - 2 * pad;
        const ScreenRect art{r.x + pad, r.y + pad, side, side};
        list.quads.push_back(rect(art, white));
        list.quads.push_back(rect({art.x + 3, art.y + 3, art.w - 6, art.h - 6}, icon));
        const ScreenRect button{r.x + r.w - pad - r.w * 0.24f, r.y + r.h * 0.22f, r.w * 0.24f,
                                r.h * 0.56f};
        list.quads.push_back(rect(button, {0.25f, 0.78f, 0.45f, 1}));
        const float tag = std::min(r.h * 0.32f, 20.0f);
        const ScreenRect adTag{r.x, r.y, tag * 1.5f, tag};
        list.quads.push_back(rect(adTag, badge));
        // The words last, so the strip costs two draw calls (shapes, then letters).
        label(list, "Install", button, button.h * 0.55f, white);
        const float textX = art.x + art.w + pad;
        // The text column ends one padding short of the button. Title and line take 42% and 30% of
        // the height under the top padding, so they fit inside the strip.
        const ScreenRect title{textX, r.y + pad, button.x - textX - pad, r.h * 0.42f};
        label(list, primary ? "Bubble Pop Party" : "Puzzle Farm", title, title.h * 0.8f, white);
        const ScreenRect line{textX, title.y + title.h, title.w, r.h * 0.3f};
        label(list, "Play free now!", line, line.h * 0.8f, {0.9f, 0.92f, 1, 1});
        label(list, "Ad", adTag, tag * 0.8f, ink);
    }
    if (!current_) return;
    const float w = static_cast<float>(screenW), h = static_cast<float>(screenH);
    // Drawn after the banners and fully opaque, so it hides them as well as the game.
    list.quads.push_back(rect({0, 0, w, h}, {0.08f, 0.08f, 0.12f, 1}));
    const ScreenRect card{w * 0.1f, h * 0.3f, w * 0.8f, h * 0.4f};
    list.quads.push_back(rect(card, current_->network == Network::Primary
                                        ? engine::Color{0.30f, 0.45f, 0.85f, 1}
                                        : engine::Color{0.85f, 0.45f, 0.30f, 1}));
    if (current_->format == Format::Rewarded) {
        // A video: a play sign in the card (a quad with two corners together is a triangle).
        const engine::Vec2 c = card.centre();
        const float s = card.h * 0.18f;
        engine::draw::Quad play = rect({}, {1, 1, 1, 0.9f});
        play.corners[0] = {c.x - s * 0.8f, c.y - s};
        play.corners[1] = {c.x + s, c.y};
        play.corners[2] = {c.x + s, c.y};
        play.corners[3] = {c.x - s * 0.8f, c.y + s};
        list.quads.push_back(play);
    }
    // "Ad", top left, as real ads carry it.
    const ScreenRect tag{w * 0.04f, w * 0.04f, std::max(72.0f, w * 0.16f),
                         std::max(44.0f, w * 0.09f)};
    list.quads.push_back(rect(tag, badge));
    label(list, "Ad", tag, tag.h * 0.75f, ink);
    // The countdown: a bar along the bottom that empties as the ad runs to its end.
    const double left =
        current_->length > 0 ? std::clamp(1.0 - shownFor() / current_->length, 0.0, 1.0) : 0.0;
    const float barH = std::max(10.0f, h / 64);
    const ScreenRect track{w * 0.06f, h - barH * 3, w * 0.88f, barH};
    list.quads.push_back(rect(track, {0.3f, 0.3f, 0.36f, 1}));
    list.quads.push_back(
        rect({track.x, track.y, track.w * static_cast<float>(left), track.h}, badge));
    // The same test guards pointerDown(), so the box is drawn exactly when it can be pressed.
    if (!closable()) return;
    // The close box: a white square with a dark X, no reading needed.
    const ScreenRect box = closeBox(screenW, screenH);
    list.quads.push_back(rect(box, {0.95f, 0.95f, 0.95f, 1}));
    const float in = box.w * 0.26f, t = std::max(5.0f, box.w * 0.11f);
    list.quads.push_back(
        stroke({box.x + in, box.y + in}, {box.x + box.w - in, box.y + box.h - in}, t, ink));
    list.quads.push_back(
        stroke({box.x + box.w - in, box.y + in}, {box.x + in, box.y + box.h - in}, t, ink));
}

void AdScreen::reset() {
    // Unlike end(), this drops the ad without calling onEnd or resuming the game.
    current_.reset();
    pressOnClose_ = false;
    std::lock_guard g(bannersLock_);
    banners_.clear();
}

} // namespace platform::ads
