// The ping check before an interstitial or rewarded video: is the connection fast enough for
// the mediation network, good enough for the primary one, or too slow for any ad?
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/coro.h"
#include "engine/core/engine.h"
#include "platform/ping.h"

namespace game {

class InternetSpeedTest : public engine::Component {
    SALON_COMPONENT(InternetSpeedTest)
public:
    float Timeout = 1.5f;              // seconds
    std::string pingIP = "8.8.8.8:53"; // a public DNS resolver; the only address pinged
    std::unique_ptr<platform::PingProbe> m_Ping;

    // Cancels a running check, then pings; `result`: true for a fast connection, false for a
    // usable or failed one; never called for a ping slower than AdmobPings or a time-out.
    void CheckPings(std::function<void(bool)> result);
    void DestroyPing();
    void onDestroy() override { DestroyPing(); }

private:
    engine::Task Check(std::function<void(bool)> result);
};

} // namespace game
