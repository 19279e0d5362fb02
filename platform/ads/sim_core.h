// What both simulated SDKs share (private to platform/ads): the SDK's thread, fill table and
// ad screen, and the event lines every call and completion writes.
#pragma once
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/log.h"
#include "platform/ads/ad_fill.h"
#include "platform/ads/ad_screen.h"
#include "platform/ads/primary_sdk.h"
#include "platform/events.h"
#include "platform/sim_thread.h"

namespace platform::ads {

struct SimCore {
    SimCore(Network n, const FillTable& f, AdScreen& s) : network(n), fill(f), screen(s) {}
    Network network;
    const FillTable& fill;
    AdScreen& screen;
    std::mutex m;                      // guards the state of every ad object of this SDK
    std::unique_ptr<SimThread> thread; // main thread only; null once the SDK is gone

    // Main thread: runs `job` on the SDK thread `delay` seconds from now.
    void post(double delay, std::function<void()> job) {
        if (thread) thread->post(frameNow() + delay, std::move(job));
    }
    Behaviour lookup(Format f, const std::string& unit) const {
        return fill.lookup(network, f, unit);
    }
    void emit(const char* kind, Format f, const std::string& unit,
              nlohmann::json extra = nlohmann::json::object()) const {
        extra["network"] = networkName(network);
        extra["format"] = formatName(f);
        extra["unit"] = unit;
        events::emit(kind, std::move(extra));
    }
    void emitPaid(Format f, const std::string& unit, const Behaviour& b) const {
        emit("ad_paid", f, unit, {{"value", b.value}, {"currency", b.currency}});
    }
};

namespace sim {

template <class F, class... A> void call(const F& fn, A&&... args) {
    if (fn) fn(std::forward<A>(args)...);
}

inline AdValue paidValue(const Behaviour& b) {
    return {static_cast<long long>(std::llround(b.value * 1e6)), b.currency};
}

inline void logNote(Network n, const std::string& what) {
    engine::log::info(std::string(n == Network::Primary ? "Primary" : "Mediation") +
                      " ad SDK: " + what);
}

} // namespace sim

} // namespace platform::ads
