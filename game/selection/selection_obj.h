// The level line's map ("2.Selection"): four level buttons, each opened after a trail of
// footprints walks to it, two mini-game buttons, coin locks on levels, and clouds and small
// figures drifting over it. Also the paged viewer that asks for an interstitial shortly
// after its scene starts.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "game/shell/coins.h"

namespace game {

class SelectionObj : public engine::Component, public CoinLock {
    SALON_COMPONENT(SelectionObj)
public:
    // Footprints shown per level (Btn_Clicked 2, 3, 4); level 1 shows none.
    static constexpr int kTrails[3] = {4, 5, 11};
    static constexpr float kCloudSpeed = 25;             // units per second
    static constexpr engine::Vec2 kCloudRange{240, 540}; // |x|, |y| of a drift target
    static constexpr float kCloudPause = 4;              // between two rounds of drifts

    std::vector<engine::Ref<engine::GameObject>> FootSteps;
    int step = 5;
    int Btn_Clicked = 0;
    engine::Ref<engine::GameObject> PanelCol;
    engine::Ref<engine::GameObject> Cloud1, Cloud2, Mini1, Mini2;
    float x = 0, y = 0;

    void start() override;
    void BtnClick(int i);
    void DiffFind();
    void Matching();
    engine::Task CloudMover();
    engine::Task LevelGo();

    // One drift of a decoration: where to, from where, over how long (tests read them).
    struct Drift {
        engine::Ref<engine::GameObject> decoration;
        engine::Vec3 from, target;
        float seconds = 0;
        double startedAt = 0;
        engine::tween::Tween move;
    };
    // The drifts started and still under way.
    const std::vector<Drift>& drifts() const { return drifts_; }
    bool walking() const { return walking_; }

    static const char* sceneOf(int level); // null outside 1 to 4

protected:
    engine::Component& carrier() override { return *this; }
    bool paysCoins() const override { return true; }

private:
    void drift(engine::GameObject& decoration);
    std::vector<Drift> drifts_;
    bool walking_ = false;
};

// Shows one page of `items` at a time between two arrows; the last page is index 3. When
// its scene starts it covers the screen with `AdLoading` for 2 s, then asks for an
// interstitial ("ScrlerStrt").
class ScrollerItemMove : public engine::Component {
    SALON_COMPONENT(ScrollerItemMove)
public:
    static constexpr int kLastPage = 3;

    std::vector<engine::Ref<engine::GameObject>> items;
    int count = 0;
    engine::Ref<engine::GameObject> next, prev, AdLoading;

    void start() override;
    engine::Task ShowAdLoading();
    void NextClicked();
    void PrevClicked();

private:
    void showPage();
};

} // namespace game
