// The one coin balance ("TotalCoins") and locked items: the level scenes' coin bar, the coin
// lock that the map, braid and dress-up screens embed, the salon bookkeeping (Economy,
// Economy2), video locks and popup close buttons.
#pragma once
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/draw/particles.h"
#include "engine/sound/sound.h"
#include "engine/ui/ui.h"

namespace game {

int savedCoins();
void storeCoins(int balance);

// The coin bar of a level scene.
class CoinsHandlerObj : public engine::Component {
    SALON_COMPONENT(CoinsHandlerObj)
public:
    static inline engine::Ref<CoinsHandlerObj> instance;
    engine::Ref<engine::Text> CoinsText;
    engine::Ref<engine::GameObject> MainPanel, NeedCoin_Popup;
    engine::Ref<engine::Particles> CoinAdd, CoinSub;
    int AddCoin = 0, SubCoin = 0;

    void awake() override;
    void start() override;
    void Coins_Add(int num);
    void Coins_Subtract(int num1);
    void CoinBar_Click();

private:
    void showBalance();
    void closePopup();
};

// Coins_Add on the scene's coin bar on behalf of a component; a scene without one logs one
// content-error line naming the caller and its member, stores nothing, and the caller goes on.
void awardCoins(engine::Component& by, const char* member, int coins);

// The pay-with-coins popup flow, embedded by each carrier under the carrier's own type name
// (register it with reflectCoinLock in the carrier's SALON_REFLECT).
class CoinLock {
public:
    std::vector<engine::Ref<engine::GameObject>> On_Coins_Lock;
    engine::Ref<engine::GameObject> MainPanel, OnCoinUnlock_Pop, GetCoinVideo_Popup, Obj_OnCoin;
    engine::Ref<engine::Text> PopUp_coinText;
    int coinNeeds = 0;

    void CoinsLockBtn_Click(int a);
    void GetName_Click(engine::GameObject* obj);
    void Unlock_Procedure_Coins();

protected:
    virtual ~CoinLock() = default;
    virtual engine::Component& carrier() = 0;
    // The carrier's pay rule: level screens take the price through the coin bar; the
    // dress-up screens take nothing.
    virtual bool paysCoins() const = 0;
    // "FirstTime" and the restore of paid overlays, run by carriers that restore at start.
    void restoreCoinLocks();

private:
    bool listed(const engine::GameObject& overlay) const;
};

template <class T> void reflectCoinLock(engine::TypeBuilder<T>& r) {
    r.field("On_Coins_Lock", &CoinLock::On_Coins_Lock);
    r.field("MainPanel", &CoinLock::MainPanel);
    r.field("OnCoinUnlock_Pop", &CoinLock::OnCoinUnlock_Pop);
    r.field("PopUp_coinText", &CoinLock::PopUp_coinText);
    r.field("GetCoinVideo_Popup", &CoinLock::GetCoinVideo_Popup);
    r.field("Obj_OnCoin", &CoinLock::Obj_OnCoin);
    r.field("coinNeeds", &CoinLock::coinNeeds);
    r.method("CoinsLockBtn_Click", &CoinLock::CoinsLockBtn_Click);
    r.method("GetName_Click", &CoinLock::GetName_Click);
    r.method("Unlock_Procedure_Coins", &CoinLock::Unlock_Procedure_Coins);
}

// Salon bookkeeping with an index: grants the first 50 coins, opens items by index.
class Economy : public engine::Component {
    SALON_COMPONENT(Economy)
public:
    static inline engine::Ref<Economy> Instance;
    static Economy* instance() { return Instance.get(); }
    engine::Ref<engine::Text> Total;
    std::vector<engine::Ref<engine::GameObject>> lockItems;
    engine::Ref<engine::GameObject> notEnoughCoins;
    int unlockObject = 0;
    engine::Ref<engine::SoundSource> myAudio;
    int TotalCoins = 0, TotalCoin = 0;

    void start() override;
    void update() override;
    void UnlockItemIndex(int ind);
    void UnlockItems(int coins);
    void UpdateCoins(int coins);

private:
    int shown_ = -1;
};

// Salon bookkeeping driven by the pressed "CoinLock" button.
class Economy2 : public engine::Component {
    SALON_COMPONENT(Economy2)
public:
    engine::Ref<engine::Text> Total;
    std::vector<engine::Ref<engine::GameObject>> lockItems;
    engine::Ref<engine::GameObject> notEnoughCoins;
    int TotalCoins = 0, TotalCoin = 0;

    void start() override;
    void update() override;
    void UpdateCoins(int coins);
    void UnlockItems(int coins);
    int overlayIndex() const; // 0 in "HairMaking" and "HairSelection", else 2
    static std::string keyOf(const engine::GameObject& itemButton);

private:
    int shown_ = -1;
};

// Video locks: restored at start; a watched video opens the pressed one.
class Working_LockHandle : public engine::Component {
    SALON_COMPONENT(Working_LockHandle)
public:
    std::vector<engine::Ref<engine::GameObject>> On_Video_Lock;
    engine::Ref<engine::GameObject> ClickedBtn;

    void start() override;
    void VideoLockClick();
    void OpenClicked(); // the reward of a watched video

private:
    engine::GameObject* clickedOverlay() const;
};

// The confirm popup of a video lock: asks for a rewarded video.
class ConformationVideoPopup : public engine::Component {
    SALON_COMPONENT(ConformationVideoPopup)
public:
    engine::Ref<Working_LockHandle> LockHandle; // unset: the scene's Working_LockHandle
    void CallVideoAd();
};

// The close button of a popup.
class CrossHandleObj : public engine::Component {
    SALON_COMPONENT(CrossHandleObj)
public:
    engine::Ref<engine::GameObject> MainPanel;
    void CrossBtn_Click();
    void Cross22Btn_Click();
};

// Opens a lock overlay: hides it and makes its item button usable.
void openOverlay(engine::GameObject& overlay);

} // namespace game
