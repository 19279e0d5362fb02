/*
 * Keeps one current toast as a text and a frame-clock deadline, which the drawing code reads back,
 * and turns links, vibration and shares into events. Local time comes from a separate wall clock.
 */
#include "platform/device.h"

#include <algorithm>

#include "engine/assets/font.h"

#include "engine/core/log.h"
#include "platform/events.h"
#include "platform/sim_thread.h"

namespace platform {

void SimulatedDevice::toast(const std::string& text, bool longDuration) {
    engine::log::info("Toast: " + text);
    toastText_ = text;
    // A new toast replaces the current one at once. A long toast at frame time 10 lasts until
    // 13.5.
    toastUntil_ = frameNow() + (longDuration ? 3.5 : 2.0); // the phone's long and short toasts
    events::emit("toast", {{"text", text}, {"long", longDuration}});
}

std::string SimulatedDevice::currentToast() const {
    return frameNow() < toastUntil_ ? toastText_ : std::string();
}

void SimulatedDevice::appendToastQuads(engine::draw::DrawList& list, int w, int h) const {
    const std::string text = currentToast();
    if (text.empty()) return;
    auto& font = engine::assets::font();
    const float size = 26, padX = 28, padY = 16;
    // Text width is capped at 80% of the screen: with w 1000, text measuring 900 gives 800, a box
    // of 856 and x 72.
    const float textW = std::min(font.measure(text, size), float(w) * 0.8f);
    const float boxW = textW + 2 * padX, boxH = font.lineHeight(size) + 2 * padY;
    const float x = (float(w) - boxW) / 2, y = float(h) * 0.82f;
    engine::draw::Quad box;
    box.corners[0] = {x, y};
    box.corners[1] = {x + boxW, y};
    box.corners[2] = {x + boxW, y + boxH};
    box.corners[3] = {x, y + boxH};
    box.color = {0.15f, 0.1f, 0.2f, 0.85f};
    // The box goes in before the glyphs, so it precedes them in the list.
    list.quads.push_back(box);
    engine::draw::Quad glyph;
    glyph.color = {1, 1, 1, 1};
    font.layout(text, {.size = size}, {x, y, boxW, boxH}, glyph, list.quads);
}

bool SimulatedDevice::openUrl(const std::string& url) {
    // Only web links leave the game; other schemes could start anything on a phone.
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!starts("https://") && !starts("http://")) {
        engine::log::warn("Device: refused to open a link that is not http(s): " + url);
        return false;
    }
    events::emit("open_url", {{"url", url}});
    return true;
}

void SimulatedDevice::vibrate() { events::emit("vibrate"); }

void SimulatedDevice::share(const std::string& file, const std::string& text,
                            const std::string& subject) {
    events::emit("share", {{"file", file}, {"text", text}, {"subject", subject}});
}

std::tm SimulatedDevice::localTime() const {
    // A fixed time wins over the clock and is returned as set, with no zone conversion.
    if (fixedTime_) return *fixedTime_;
    std::time_t now = clock_ ? clock_() : std::time(nullptr);
    std::tm local{};
    // Fills the caller's struct rather than a shared static buffer, and applies the machine's time
    // zone even to an injected clock.
    localtime_r(&now, &local);
    return local;
}

} // namespace platform
