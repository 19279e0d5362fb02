/*
 * Connects each panel button to a shared service. The banner buttons call the manager directly,
 * and the interstitial buttons share one helper and differ only in the placement name. The reward
 * button changes the saved score and redraws it. The share button starts a coroutine that holds a
 * ShareSlot, so a second press during a share is turned away.
 */
#include "game/services/ads/test_ad_calls.h"

#include "engine/core/log.h"
#include "game/services/ads/ad_call_points.h"
#include "game/services/screenshot_share.h"
#include "game/shell/ads_call.h"
#include "game/shell/keys.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace game {

void TestAdCalls::showScore() {
    // AddReward saves before it calls showScore, so an unset text costs only the display, not the
    // points.
    if (!RewardedText) {
        engine().reportContentError(this, "RewardedText", "not set: the score is not shown");
        return;
    }
    RewardedText->text = std::to_string(engine().prefs().getInt(keys::Score, 0));
}

void TestAdCalls::start() { showScore(); }

void TestAdCalls::ShowBanner() {
    engine::log::info("Calling Banner");
    // Without a manager the log line is the only effect, and no toast appears.
    if (AdsManager* ads = AdsManager::Instance()) {
        ads->ShowBanner();
        platform::device().toast("Calling banner ", true);
    }
}

void TestAdCalls::HideBanner() {
    engine::log::info("Calling Banner");
    if (AdsManager* ads = AdsManager::Instance()) ads->HideBanner();
}

void TestAdCalls::interstitial(const char* placement) {
    // The lambda keeps the bare pointer, not a copy of the text, so the name must outlive the
    // call. The callers here pass string literals, which last for the whole run.
    callAds(*this, placement, [placement](AdsManager& ads) { ads.ShowInterstitial({placement}); });
}

void TestAdCalls::InterStitial() { interstitial("Interstitial"); }
void TestAdCalls::GamePause() { interstitial("GamePause"); }
void TestAdCalls::GameEnd() { interstitial("GameEnd"); }
void TestAdCalls::Selection() { interstitial("Selection"); }
void TestAdCalls::VideoAd() { interstitial("VideoAd"); }
void TestAdCalls::VideoAdLovin() {}

void TestAdCalls::AddReward() {
    // A missing score reads as 0, so the first press stores 300 and the second 600.
    engine().prefs().setInt(keys::Score, engine().prefs().getInt(keys::Score, 0) + 300);
    showScore();
}

void TestAdCalls::ShowPromotion() {
    ShowCrossPromotion_LR* promo = ShowCrossPromotion_LR::instance.get();
    if (!promo) {
        engine().reportContentError(this, "ShowPromotion", "no ShowCrossPromotion_LR in this run");
        return;
    }
    promo->ShowCrossPromo();
}

void TestAdCalls::TakeScreenShotAndShare() {
    // Testing before the coroutine starts lets an extra press be logged instead of ending silently
    // in TakeSSAndShare.
    if (ShareSlot::taken()) {
        engine::log::info("Share: a share is under way; this one is ignored");
        return;
    }
    startCoroutine(TakeSSAndShare(), "TakeSSAndShare");
}

engine::Task TestAdCalls::TakeSSAndShare() {
    // As a local of the coroutine, the slot lives through the waits and until whichever exit is
    // taken. It is tested again because this method is public and can be started without
    // TakeScreenShotAndShare.
    ShareSlot slot;
    if (!slot) co_return;
    const std::string folder = platform::temporaryFolder();
    // Without a folder there is no path for the image, so this ends before waiting for the frame.
    if (folder.empty()) {
        engine().reportContentError(this, "TakeSSAndShare", "this run keeps no files to share");
        co_return;
    }
    co_await engine::endOfFrame(); // the whole frame is drawn
    // Named first: a braced temporary inside co_await is destroyed twice by GCC 12.
    ShareRequest request{platform::pathIn(folder, "shared img.png"), "Check My Progress",
                         "Subject goes here"};
    // Awaiting the share, instead of starting it and returning, keeps the slot alive until
    // ShareScreen has finished.
    co_await ShareScreen(std::move(request));
}

SALON_REFLECT(TestAdCalls, r) {
    r.field("RewardedText", &TestAdCalls::RewardedText);
    r.field("testInt", &TestAdCalls::testInt);
    r.method("ShowBanner", &TestAdCalls::ShowBanner);
    r.method("HideBanner", &TestAdCalls::HideBanner);
    r.method("InterStitial", &TestAdCalls::InterStitial);
    r.method("GamePause", &TestAdCalls::GamePause);
    r.method("GameEnd", &TestAdCalls::GameEnd);
    r.method("Selection", &TestAdCalls::Selection);
    r.method("VideoAd", &TestAdCalls::VideoAd);
    r.method("VideoAdLovin", &TestAdCalls::VideoAdLovin);
    r.method("AddReward", &TestAdCalls::AddReward);
    r.method("ShowPromotion", &TestAdCalls::ShowPromotion);
    r.method("TakeScreenShotAndShare", &TestAdCalls::TakeScreenShotAndShare);
}

} // namespace game
