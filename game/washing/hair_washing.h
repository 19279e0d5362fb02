// The washing scene's entry and exit: the chosen character shows, the banner and the opening
// interstitial are asked for, and a washing finished earlier in the run offers the skip.
// The making button leaves to the studio or to a braiding scene by "HairNumber".
#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace game {

class HairWashing final : public engine::Component {
    SALON_COMPONENT(HairWashing)
public:
    std::vector<engine::Ref<engine::GameObject>> characters; // entry i: character i + 1
    engine::Ref<engine::GameObject> skipBtn;
    engine::Ref<engine::GameObject> skipPanel;
    static inline bool _canSkip = false; // the washing was left through ToMaking this run
    engine::Ref<engine::GameObject> loadingPanel;

    static bool canSkip() { return _canSkip; }
    // The scene ToMaking opens for the saved hairstyle.
    static const char* sceneForHair(int hairNumber);

    void start() override;
    void ToMaking();
    void ToMain();
    void SkipBtnClicked();
    void RewardAfterWatchAd(); // the skip panel's rewarded video paid out
};

} // namespace game
