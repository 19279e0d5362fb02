/*
 * Times one ping in a coroutine and turns the result into a yes, a no or no answer at all.
 */
#include "game/services/ads/internet_speed_test.h"

#include "game/services/ads/ads_remote_settings.h"
#include "platform/platform.h"

namespace game {

void InternetSpeedTest::CheckPings(std::function<void(bool)> result) {
    // The old coroutine is stopped before its ping is destroyed, because Check reads m_Ping on
    // each frame it waits.
    stopAllCoroutines();
    DestroyPing();
    startCoroutine(Check(std::move(result)), "CheckPings");
}

void InternetSpeedTest::DestroyPing() { m_Ping.reset(); }

engine::Task InternetSpeedTest::Check(std::function<void(bool)> result) {
    co_await engine::endOfFrame();
    m_Ping = platform::startPing(pingIP);
    float timer = 0;
    while (!m_Ping->isDone()) {
        // Unscaled time keeps the time-out running when the game clock is slowed or stopped.
        timer += engine().time().unscaledDeltaTime;
        if (timer > Timeout) {
            platform::device().toast("Poor Internet Connections!", true);
            DestroyPing();
            co_return;
        }
        co_await engine::nextFrame();
    }
    int t = m_Ping->time();
    DestroyPing();
    // With the default limits of 250 and 600, a ping of 100 ms gives true, 250 to 600 gives false
    // and 601 gives no call. A time below 1 is tested first, since it would otherwise pass as
    // fast.
    const auto& settings = AdsRemoteSettings::Instance();
    if (t > settings.AdmobPings) co_return; // too slow for any ad
    if (t < 1)
        result(false); // the ping failed
    else
        result(t < settings.MediationPings);
}

SALON_REFLECT(InternetSpeedTest, r) {
    r.field("Timeout", &InternetSpeedTest::Timeout);
    r.field("pingIP", &InternetSpeedTest::pingIP);
    r.method("DestroyPing", &InternetSpeedTest::DestroyPing);
}

} // namespace game
