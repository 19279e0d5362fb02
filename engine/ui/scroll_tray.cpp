/*
 * Lets a press inside a viewport drag a content rectangle along one axis and coast on after
 * release. The pointer layer feeds in the press, its moves and its release; update() turns the
 * distance moved while dragging into a speed, then spends that speed once the finger is up. Places
 * are the content's local coordinate along the axis, kept between two ends that range() measures
 * afresh on each call. The end lies above the start on a vertical tray and below it on a
 * horizontal one, so clamping has to sort the two first.
 */
#include "engine/ui/scroll_tray.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/layout.h"

namespace engine {

namespace {
// Coasting below this speed (canvas units per second) stops.
constexpr float kRestingSpeed = 1;
} // namespace

ScrollTray::Range ScrollTray::range() const {
    if (!content) contentError("content is not set");
    const GameObject& c = content->gameObject();
    if (c.parent() != &gameObject()) contentError("content (" + c.path() + ") is not a child");
    const ui::detail::Rect view = ui::detail::localRect(gameObject());
    const ui::detail::Rect own = ui::detail::localRect(c);
    const Vec3 s = c.transform().localScale();
    // Start: the content's left (or top) edge on the viewport's; end: the other edge on the
    // viewport's other edge, unless the content is too short to get there.
    if (vertical) {
        // At scale 1, a view from -150 to 150 and a content 500 tall with its pivot on top (y1 0,
        // y0 -500) give start 150 and end max(150, 350) = 350, so 200 units of travel.
        const float start = view.y1 - s.y * own.y1;
        return {start, std::max(start, view.y0 - s.y * own.y0)};
    }
    const float start = view.x0 - s.x * own.x0;
    return {start, std::min(start, view.x1 - s.x * own.x1)};
}

float ScrollTray::position() const {
    const Vec3 p = content.deref().transform().localPosition();
    return vertical ? p.y : p.x;
}

void ScrollTray::setPosition(float p) {
    UiRect& rect = content.deref();
    const float by = p - position();
    if (by == 0) return;
    const Vec2 a = rect.anchoredPosition();
    rect.setAnchoredPosition(vertical ? Vec2{a.x, a.y + by} : Vec2{a.x + by, a.y});
}

float ScrollTray::scrolled() const { return std::fabs(position() - range().start); }

float ScrollTray::normalizedPosition() const {
    const float t = travel();
    return t > 0 ? scrolled() / t : 0;
}

float ScrollTray::travel() const {
    const Range r = range();
    return std::fabs(r.end - r.start);
}

void ScrollTray::scrollTo(float normalized) {
    const Range r = range();
    const float t = std::isfinite(normalized) ? std::clamp(normalized, 0.0f, 1.0f) : 0.0f;
    velocity_ = 0;
    setPosition(r.start + (r.end - r.start) * t);
}

float ScrollTray::axisDelta(Vec2 from, Vec2 to) const {
    // Screen pixels (y down) to UI world (y up), then back through the tray's own placement.
    const Affine& m = transform().localToWorld();
    const float dx = to.x - from.x, dy = from.y - to.y;
    // Inverts the 2x2 part of the tray's matrix: at scale 2 without rotation, 10 pixels upwards
    // give 10 * 2 / 4 = 5 local units.
    const float det = m.c0.x * m.c1.y - m.c1.x * m.c0.y;
    if (!(std::fabs(det) > 1e-12f)) return 0;
    return vertical ? (dy * m.c0.x - dx * m.c0.y) / det : (dx * m.c1.y - dy * m.c1.x) / det;
}

void ScrollTray::pressed(Vec2 screen) {
    held_ = true;
    dragging_ = false;
    pressAt_ = lastAt_ = screen;
    velocity_ = 0;
    movedThisFrame_ = 0;
}

bool ScrollTray::moved(Vec2 screen) {
    if (!held_) return false;
    const float step = axisDelta(lastAt_, screen);
    // Advances before the threshold test too, so the distance spent on reaching the threshold is
    // not applied later.
    lastAt_ = screen;
    if (!dragging_) {
        if (std::fabs(axisDelta(pressAt_, screen)) < dragThreshold) return false;
        dragging_ = true; // the content follows from here, without a jump
        return true;
    }
    const Range r = range();
    const float before = position();
    setPosition(std::clamp(before + step, std::min(r.start, r.end), std::max(r.start, r.end)));
    // Counts what the content really moved after the clamp, so pushing on against an edge builds
    // up no speed.
    movedThisFrame_ += position() - before;
    return true;
}

void ScrollTray::released() {
    held_ = false;
    dragging_ = false; // the speed stays: the content coasts on
}

void ScrollTray::onDisable() {
    held_ = dragging_ = false;
    velocity_ = movedThisFrame_ = 0;
}

void ScrollTray::update() {
    const float dt = engine().time().unscaledDeltaTime;
    if (!(dt > 0)) return;
    if (dragging_) {
        // The finger's speed, smoothed over the last few frames.
        const float now = movedThisFrame_ / dt;
        // At 60 frames a second this closes a third of the gap; the cap keeps frames longer than
        // 1/20 s from overshooting. A finger at rest feeds in 0, so the speed fades before
        // release.
        velocity_ += (now - velocity_) * std::min(1.0f, dt * 20);
        movedThisFrame_ = 0;
        return;
    }
    movedThisFrame_ = 0;
    if (velocity_ == 0 || held_) return;
    const Range r = range();
    const float lo = std::min(r.start, r.end), hi = std::max(r.start, r.end);
    const float want = position() + velocity_ * dt;
    setPosition(std::clamp(want, lo, hi));
    const float rate = std::clamp(decelerationRate, 0.0f, 1.0f);
    // The power of dt makes the loss independent of the frame rate: two steps of 1/60 s lose as
    // much as one of 1/30 s.
    velocity_ *= std::pow(rate, dt);
    if (want < lo || want > hi || std::fabs(velocity_) < kRestingSpeed) velocity_ = 0;
}

SALON_REFLECT(ScrollTray, r) {
    r.field("content", &ScrollTray::content);
    r.field("vertical", &ScrollTray::vertical);
    r.field("dragThreshold", &ScrollTray::dragThreshold);
    r.field("decelerationRate", &ScrollTray::decelerationRate);
    r.property<float>("normalizedPosition", &ScrollTray::normalizedPosition, &ScrollTray::scrollTo);
}

} // namespace engine
