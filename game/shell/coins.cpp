/*
 * Keeps one coin balance in the prefs and opens item locks by storing a 1 under a key made from
 * object names. The classes read the saved balance again for each operation instead of relying on
 * their own fields, so bars and shops in different scenes agree. A lock opens at the moment it is
 * earned and again at a later start from its key, so both places must build the same key. Checks
 * that fail through contentError are relied on to leave the method, which is why they stand before
 * the steps they protect.
 */
#include "game/shell/coins.h"

#include "engine/core/scenes.h"
#include "game/shell/ads_call.h"
#include "game/shell/keys.h"
#include "game/shell/sound_managers.h"
#include "platform/platform.h"

namespace game {

using engine::contentError;
using engine::GameObject;

int savedCoins() { return engine::prefs().getInt(keys::TotalCoins); }
void storeCoins(int balance) { engine::prefs().setInt(keys::TotalCoins, balance); }

namespace {
void show(const engine::Ref<GameObject>& o, bool on) {
    if (o) o->setActive(on);
}
void makeInteractable(GameObject* buttonObject) {
    if (!buttonObject) return;
    if (auto* b = buttonObject->getComponent<engine::Button>()) b->interactable = true;
}
// Counts parent steps: 0 gives the object itself, and running out of parents gives null instead of
// the topmost object.
GameObject* ancestor(GameObject* o, int levels) {
    for (int i = 0; i < levels && o; ++i)
        o = o->parent();
    return o;
}
SoundManagerObj& soundManager() {
    // contentError must not return here, as the next line dereferences the instance.
    if (!SoundManagerObj::instance) contentError("no SoundManagerObj in this scene");
    return *SoundManagerObj::instance;
}
// Writes the balance into a salon bar only when it changed.
void refreshBar(const engine::Ref<engine::Text>& total, int& shown) {
    if (!total) return;
    const int balance = savedCoins();
    if (balance == shown) return;
    shown = balance;
    total->text = std::to_string(balance);
}
} // namespace

// The item button is the overlay's direct parent; a parent without a Button is tolerated and only
// the overlay is hidden.
void openOverlay(GameObject& overlay) {
    overlay.setActive(false);
    makeInteractable(overlay.parent());
}

// ---- CoinsHandlerObj ----------------------------------------------------------------------

void CoinsHandlerObj::awake() { instance = this; }
// The instance is already set in awake, so other components can reach the bar from their own
// start.
void CoinsHandlerObj::start() { showBalance(); }

void CoinsHandlerObj::showBalance() {
    if (CoinsText) CoinsText->text = std::to_string(savedCoins());
}

void CoinsHandlerObj::closePopup() {
    show(MainPanel, false);
    show(NeedCoin_Popup, false);
}

// The balance is stored and shown before the sound, so in a scene without a SoundManagerObj the
// error comes with the award already kept. AddCoin ends up as the new balance, not the amount: 40
// saved and 10 added leave it at 50.
void CoinsHandlerObj::Coins_Add(int num) {
    AddCoin = savedCoins() + num;
    storeCoins(AddCoin);
    showBalance();
    soundManager().Play_Effect(soundManager().CoinAd);
    closePopup();
}

// Does not compare the balance with the price; the caller does that first, as
// Unlock_Procedure_Coins does, or the stored value could go below zero. The sound comes first
// here, so a missing SoundManagerObj raises its error before any coins are taken.
void CoinsHandlerObj::Coins_Subtract(int num1) {
    soundManager().Play_Effect(soundManager().CoinSub);
    SubCoin = savedCoins() - num1;
    storeCoins(SubCoin);
    showBalance();
    closePopup();
}

void CoinsHandlerObj::CoinBar_Click() {
    show(MainPanel, true);
    show(NeedCoin_Popup, true);
    auto& sounds = soundManager();
    sounds.Play_Effect(SoundManagerObj::pick(sounds.Clicks, "Clicks"));
}

// Needs the scene's coin bar, because the award is stored, shown and sounded by Coins_Add; without
// a bar the balance stays as it was. The call runs through guarded with the caller and member,
// since Coins_Add can itself raise a content error.
void awardCoins(engine::Component& by, const char* member, int coins) {
    CoinsHandlerObj* bar = CoinsHandlerObj::instance.get();
    if (!bar) {
        by.engine().reportContentError(
            &by, member,
            "no CoinsHandlerObj in this scene: " + std::to_string(coins) + " coins not awarded");
        return;
    }
    by.engine().guarded(&by, member, [&] { bar->Coins_Add(coins); });
}

SALON_REFLECT(CoinsHandlerObj, r) {
    r.staticField("instance", &CoinsHandlerObj::instance);
    r.field("CoinsText", &CoinsHandlerObj::CoinsText);
    r.field("MainPanel", &CoinsHandlerObj::MainPanel);
    r.field("NeedCoin_Popup", &CoinsHandlerObj::NeedCoin_Popup);
    r.field("CoinAdd", &CoinsHandlerObj::CoinAdd);
    r.field("CoinSub", &CoinsHandlerObj::CoinSub);
    r.field("AddCoin", &CoinsHandlerObj::AddCoin);
    r.field("SubCoin", &CoinsHandlerObj::SubCoin);
    r.method("Coins_Add", &CoinsHandlerObj::Coins_Add);
    r.method("Coins_Subtract", &CoinsHandlerObj::Coins_Subtract);
    r.method("CoinBar_Click", &CoinsHandlerObj::CoinBar_Click);
}

// ---- the coin lock ------------------------------------------------------------------------

void CoinLock::CoinsLockBtn_Click(int a) {
    // A buy needs two facts, the price kept here and the overlay kept by GetName_Click; both calls
    // must come before Unlock_Procedure_Coins.
    if (PopUp_coinText) PopUp_coinText->text = std::to_string(a);
    coinNeeds = a;
}

void CoinLock::GetName_Click(GameObject* obj) {
    Obj_OnCoin = obj;
    show(MainPanel, true);
    show(OnCoinUnlock_Pop, true);
}

// The cases are tried in a fixed order: unusable overlay or price, already paid, too few coins,
// bought. The already-paid test stands before the balance test, so an item that was paid for opens
// even with no coins left.
void CoinLock::Unlock_Procedure_Coins() {
    engine::Component& self = carrier();
    // Check what the buy will open before anything is taken.
    GameObject* overlay = Obj_OnCoin.get();
    // The chain stops at the first null, so an unset overlay or one without a parent counts as not
    // under a button.
    const bool underButton =
        overlay && overlay->parent() && overlay->parent()->getComponent<engine::Button>();
    if (!underButton || coinNeeds < 0) {
        self.engine().reportContentError(
            &self, "Unlock_Procedure_Coins",
            coinNeeds < 0
                ? "negative price " + std::to_string(coinNeeds)
                : std::string("no lock overlay under an item button chosen (Obj_OnCoin)"));
    } else if (self.engine().prefs().getInt(overlay->name()) == 1) {
        // Paid for before (here or in another scene with an overlay of that name): it opens
        // and nothing is taken again. Listed overlays open at start, so this one is not.
        if (!listed(*overlay))
            self.engine().reportContentError(
                &self, "On_Coins_Lock",
                "overlay " + overlay->path() +
                    " is open (key 1) but not listed, so it showed locked; opened, nothing taken");
        overlay->setActive(false);
        show(MainPanel, false);
        makeInteractable(overlay->parent());
    } else if (savedCoins() < coinNeeds) {
        // Only a balance below the price lands here: with a price of 30, 29 coins bring up the
        // video offer and 30 buy. MainPanel is not closed in this case.
        show(GetCoinVideo_Popup, true);
        platform::device().vibrate();
    } else {
        // Payment comes before the key and the overlay, so if the bar or the sound manager is
        // missing, the error leaves the item locked and its key unwritten. When paysCoins() is
        // false nothing is deducted, but the balance still had to reach the price.
        if (paysCoins()) {
            if (!CoinsHandlerObj::instance) contentError("no CoinsHandlerObj in this scene");
            CoinsHandlerObj::instance->Coins_Subtract(coinNeeds);
        }
        self.engine().prefs().setInt(overlay->name(), 1);
        overlay->setActive(false);
        show(MainPanel, false);
        makeInteractable(overlay->parent());
    }
    show(OnCoinUnlock_Pop, false);
}

// Compares the objects themselves, not their names: two overlays may share a name, and with it a
// key, while only one is in the list.
bool CoinLock::listed(const GameObject& overlay) const {
    for (auto& o : On_Coins_Lock)
        if (o.get() == &overlay) return true;
    return false;
}

// Overlays are matched to keys by name, so renaming one in a scene loses its saved unlock.
void CoinLock::restoreCoinLocks() {
    auto& prefs = carrier().engine().prefs();
    if (prefs.getInt(keys::FirstTime) == 0) prefs.setInt(keys::FirstTime, 1);
    for (auto& overlay : On_Coins_Lock)
        if (overlay && prefs.getInt(overlay->name()) == 1) openOverlay(*overlay);
}

// ---- Economy ------------------------------------------------------------------------------

void Economy::start() {
    Instance = this;
    auto& prefs = engine().prefs();
    // The first-run grant adds to the balance: coins earned in the level line before the
    // first salon scene are kept, not replaced by the 50.
    if (prefs.getInt(keys::FirstPlay1) == 0) {
        // FirstPlay1 is set right after, so the grant happens once per save: 20 coins earned
        // earlier become 70, and the next start adds nothing.
        prefs.setInt(keys::TotalCoins, prefs.getInt(keys::TotalCoins) + 50);
        prefs.setInt(keys::FirstPlay1, 1);
    }
    // The list holds the lock inside each overlay: the overlay is one level up and the item two.
    // The key is the lock's own name, the same one UnlockItems writes.
    for (auto& lock : lockItems) {
        if (!lock || prefs.getInt(lock->name()) != 1) continue;
        GameObject* overlay = lock->parent();
        if (!overlay) continue;
        overlay->setActive(false);
        // This switches the Button component itself on, where makeInteractable sets its
        // interactable flag; the scene has to lock its items in the matching way.
        if (GameObject* item = overlay->parent())
            if (auto* b = item->getComponent<engine::Button>()) b->setEnabled(true);
        GameObject* grand = ancestor(lock.get(), 2);
        engine::log::info("Unlock Item Name : " + (grand ? grand->name() : std::string()));
    }
    myAudio = gameObject().getComponent<engine::SoundSource>();
}

// Polling the saved balance lets the bar follow coins stored by any other class without being
// told.
void Economy::update() { refreshBar(Total, shown_); }

// Only remembers the choice; UnlockItems looks it up, so this call has to come first.
void Economy::UnlockItemIndex(int ind) { unlockObject = ind; }

void Economy::UnlockItems(int coins) {
    engine::log::info("Unlock Amount : " + std::to_string(coins));
    if (coins < 0) contentError("negative price " + std::to_string(coins));
    // A missing lock, overlay or item all end as a null item, so the single test below covers the
    // three.
    GameObject* lock = engine::item(lockItems, unlockObject, "lockItems").get();
    GameObject* overlay = lock ? lock->parent() : nullptr;
    GameObject* item = overlay ? overlay->parent() : nullptr;
    if (!item)
        contentError("lockItems[" + std::to_string(unlockObject) +
                     "] is not under an overlay and an item");
    if (savedCoins() < coins) {
        show(notEnoughCoins, true);
        return;
    }
    overlay->setActive(false);
    if (auto* b = item->getComponent<engine::Button>()) b->setEnabled(true);
    engine().prefs().setInt(lock->name(), 1);
    engine::log::info("Purchase Item Name  : " + lock->name() +
                      " Amount : " + std::to_string(coins));
}

void Economy::UpdateCoins(int coins) {
    // Credits as Economy2 does, so the salon bars see what the washing tools award.
    TotalCoins = savedCoins() + coins;
    storeCoins(TotalCoins);
}

SALON_REFLECT(Economy, r) {
    r.staticField("Instance", &Economy::Instance);
    r.field("Total", &Economy::Total);
    r.field("lockItems", &Economy::lockItems);
    r.field("notEnoughCoins", &Economy::notEnoughCoins);
    r.field("unlockObject", &Economy::unlockObject);
    r.field("myAudio", &Economy::myAudio);
    r.field("TotalCoins", &Economy::TotalCoins);
    r.field("TotalCoin", &Economy::TotalCoin);
    r.method("UnlockItemIndex", &Economy::UnlockItemIndex);
    r.method("UnlockItems", &Economy::UnlockItems);
    r.method("UpdateCoins", &Economy::UpdateCoins);
}

// ---- Economy2 -----------------------------------------------------------------------------

int Economy2::overlayIndex() const {
    const std::string& scene = engine().scenes().activeName();
    // The position of the lock overlay among an item's children depends on the scene: first in
    // these two, third elsewhere.
    return scene == "HairMaking" || scene == "HairSelection" ? 0 : 2;
}

// An item's name may repeat between groups, so the name three levels up is appended: "Hat" whose
// third ancestor is "Girl" gives "HatGirl". UnlockItems builds the same key from the pressed lock,
// which sits two levels below the item, hence its fifth ancestor. Changing one without the other
// loses saved unlocks.
std::string Economy2::keyOf(const GameObject& itemButton) {
    GameObject* third = ancestor(const_cast<GameObject*>(&itemButton), 3);
    return itemButton.name() + (third ? third->name() : std::string());
}

void Economy2::start() {
    const int index = overlayIndex();
    for (auto& item : lockItems) {
        if (!item || engine().prefs().getInt(keyOf(*item)) != 1) continue;
        // An item with too few children has no overlay to hide, but its button is still enabled.
        if (index < item->childCount()) item->child(index).setActive(false);
        makeInteractable(item.get());
    }
}

void Economy2::update() { refreshBar(Total, shown_); }

// A negative amount pays: UnlockItems passes -coins, so 100 saved and a price of 30 store 70.
void Economy2::UpdateCoins(int coins) {
    TotalCoins = savedCoins() + coins;
    storeCoins(TotalCoins);
}

void Economy2::UnlockItems(int coins) {
    // The lock is found from the current UI selection, so this only works as the direct result of
    // pressing it.
    GameObject* pressed = engine::ui::selectedObject();
    // Check what the buy will open before anything is taken.
    GameObject* overlay = pressed ? pressed->parent() : nullptr;
    GameObject* item = overlay ? overlay->parent() : nullptr;
    GameObject* fifth = ancestor(pressed, 5);
    if (coins < 0) contentError("negative price " + std::to_string(coins));
    // The name test also protects the key, whose level counts hold only when starting from the
    // lock itself.
    if (!pressed || pressed->name() != "CoinLock" || !item || !fifth)
        contentError(
            "the pressed object is not a \"CoinLock\" under an overlay, an item and its groups");
    if (savedCoins() < coins) {
        show(notEnoughCoins, true);
        return;
    }
    UpdateCoins(-coins);
    overlay->setActive(false);
    makeInteractable(item);
    const std::string key = item->name() + fifth->name();
    engine().prefs().setInt(key, 1);
    engine::log::info(key);
}

SALON_REFLECT(Economy2, r) {
    r.field("Total", &Economy2::Total);
    r.field("lockItems", &Economy2::lockItems);
    r.field("notEnoughCoins", &Economy2::notEnoughCoins);
    r.field("TotalCoins", &Economy2::TotalCoins);
    r.field("TotalCoin", &Economy2::TotalCoin);
    r.method("UpdateCoins", &Economy2::UpdateCoins);
    r.method("UnlockItems", &Economy2::UnlockItems);
}

// ---- video locks --------------------------------------------------------------------------

void Working_LockHandle::start() {
    auto& prefs = engine().prefs();
    // restoreCoinLocks sets the same FirstTime key, so this block is skipped if a coin lock scene
    // ran first. Overlays without a key still stay shut, as only a 1 opens them below.
    if (prefs.getInt(keys::FirstTime) == 0) {
        prefs.setInt(keys::FirstTime, 1);
        // A key already written (an item paid in a salon scene) keeps its value.
        for (auto& overlay : On_Video_Lock)
            if (overlay && !prefs.hasKey(overlay->name())) prefs.setInt(overlay->name(), 0);
    }
    for (auto& overlay : On_Video_Lock)
        if (overlay && prefs.getInt(overlay->name()) == 1) openOverlay(*overlay);
}

// Kept at once, because a later press, such as the one that confirms the video, can change the
// selection.
void Working_LockHandle::VideoLockClick() { ClickedBtn = engine::ui::selectedObject(); }

// Gives null both for no press and for a press outside the listed locks; OpenClicked turns either
// into one error. When several overlays match, the first in the list wins.
GameObject* Working_LockHandle::clickedOverlay() const {
    GameObject* clicked = ClickedBtn.get();
    if (!clicked) return nullptr;
    for (auto& overlay : On_Video_Lock) {
        GameObject* o = overlay.get();
        if (!o) continue;
        // The pressed object is the overlay, a part of it, or the item button holding it.
        if (o == clicked || clicked->isChildOf(*o) || o->parent() == clicked) return o;
    }
    return nullptr;
}

// ClickedBtn is resolved when the reward arrives, not when the ad is asked for, so another
// VideoLockClick in between changes which lock opens.
void Working_LockHandle::OpenClicked() {
    GameObject* overlay = clickedOverlay();
    if (!overlay) contentError("the pressed object (ClickedBtn) is not one of On_Video_Lock");
    engine().prefs().setInt(overlay->name(), 1);
    openOverlay(*overlay);
}

SALON_REFLECT(Working_LockHandle, r) {
    r.field("On_Video_Lock", &Working_LockHandle::On_Video_Lock);
    r.field("ClickedBtn", &Working_LockHandle::ClickedBtn);
    r.method("VideoLockClick", &Working_LockHandle::VideoLockClick);
    r.method("OpenClicked", &Working_LockHandle::OpenClicked);
}

void ConformationVideoPopup::CallVideoAd() {
    engine::Ref<Working_LockHandle> handle =
        LockHandle ? LockHandle.get() : engine().findComponent<Working_LockHandle>();
    // Raised before the ad is requested, so nobody watches one with no handler to open the lock.
    if (!handle) contentError("no Working_LockHandle to open the lock");
    // Both lambdas hold the Ref by value, since the reward can come after this method has
    // returned; a plain pointer could not tell that the handler is gone.
    callAds(*this, "CallVideoAd", [handle](AdsManager& ads) {
        ads.ShowRewarded([handle] {
            if (handle) handle->OpenClicked(); // the scene may be gone when the reward comes
        });
    });
}

SALON_REFLECT(ConformationVideoPopup, r) {
    r.field("LockHandle", &ConformationVideoPopup::LockHandle);
    r.method("CallVideoAd", &ConformationVideoPopup::CallVideoAd);
}

// ---- popup close --------------------------------------------------------------------------

void CrossHandleObj::CrossBtn_Click() {
    gameObject().setActive(false);
    if (MainPanel) {
        MainPanel->setActive(false);
        // The scale is set while the panel is hidden, so its next showing begins at 0.9 unless
        // something else changes it.
        MainPanel->transform().setLocalScale({0.9f, 0.9f, 1});
    }
}

// Closes this object alone; MainPanel keeps its state.
void CrossHandleObj::Cross22Btn_Click() { gameObject().setActive(false); }

SALON_REFLECT(CrossHandleObj, r) {
    r.field("MainPanel", &CrossHandleObj::MainPanel);
    r.method("CrossBtn_Click", &CrossHandleObj::CrossBtn_Click);
    r.method("Cross22Btn_Click", &CrossHandleObj::Cross22Btn_Click);
}

} // namespace game
