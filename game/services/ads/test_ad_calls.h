// The developer's ad test panel: a button per ad call with fixed placement names, a test
// reward counter saved under "Score", the cross-promotion panel and a screenshot share.
#pragma once
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace game {

class TestAdCalls : public engine::Component {
    SALON_COMPONENT(TestAdCalls)
public:
    engine::Ref<engine::Text> RewardedText;
    int testInt = 0; // designer-set; nothing reads it

    void start() override;
    void ShowBanner();
    void HideBanner();
    void InterStitial();
    void GamePause();
    void GameEnd();
    void Selection();
    void VideoAd(); // an interstitial, not a rewarded video
    void VideoAdLovin();
    void AddReward();
    void ShowPromotion();
    void TakeScreenShotAndShare();
    engine::Task TakeSSAndShare();

private:
    void interstitial(const char* placement);
    void showScore();
};

} // namespace game
