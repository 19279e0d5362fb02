#include "platform/device.h"

#include "engine/core/log.h"
#include "platform/events.h"
#include "platform/sim_thread.h"

namespace platform {

void SimulatedDevice::toast(const std::string& text, bool longDuration) {
    engine::log::info("Toast: " + text);
    toastText_ = text;
    toastUntil_ = frameNow() + (longDuration ? 3.5 : 2.0); // the phone's long and short toasts
    events::emit("toast", {{"text", text}, {"long", longDuration}});
}

std::string SimulatedDevice::currentToast() const {
    return frameNow() < toastUntil_ ? toastText_ : std::string();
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

} // namespace platform
