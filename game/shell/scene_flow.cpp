/*
 * Moves the player between scenes: the studio splash, the consent popup, the game splash, the
 * loading screen and the buttons that leave a scene. Most steps are coroutines or delayed calls
 * that start with their component, wait, then fire an event or load a scene. The studio splash and
 * the consent popup meet in AdConstants::PolicyAccepted, which one polls and the other checks at
 * start. The loading screen holds the loaded scene back until its bar has filled and a release
 * comes. Most missing objects cost one content-error line and the flow goes on.
 */
#include "game/shell/scene_flow.h"

#include "engine/tween/tween.h"
#include "game/dressup/dressup_obj.h"
#include "game/services/ads/ad_constants.h"
#include "game/shell/ads_call.h"
#include "platform/platform.h"

namespace game {

using engine::Ref;
namespace tw = engine::tween;

namespace {

// A missing object is one content-error line naming its field; the caller goes on.
void show(engine::Component& self, const char* member, const Ref<engine::GameObject>& o, bool on) {
    self.engine().guarded(&self, member, [&] { o->setActive(on); });
}
} // namespace

// ---- studio splash ------------------------------------------------------------------------

void SplashLumiroot::start() { startCoroutine(Timeline(), "Timeline"); }

// A loop count of -1 repeats without end, so call this once per piece; a second call would add
// another shake on top.
void SplashLumiroot::endlessShake(engine::GameObject& piece) {
    tw::shake(piece, 0.4f, 1, 10, 70, false, true)
        .ease(engine::Ease::Linear)
        .loops(-1, tw::Loop::Yoyo);
}

// The length follows the content: 2 seconds, then 0.1 per letter and 0.3 per mascot piece over its
// two passes. Six letters and three pieces take about 3.5 seconds before the policy wait.
engine::Task SplashLumiroot::Timeline() {
    if (ZundParent)
        tw::anchorPosY(*ZundParent, 209, 1.5f).ease(engine::Ease::Linear).loops(-1, tw::Loop::Yoyo);
    else
        engine().reportContentError(this, "ZundParent", "not set: the mascot does not bob");
    co_await engine::wait(2);
    for (size_t i = 0; i < Ostra.size(); ++i) {
        engine::GameObject* letter = Ostra[i].get();
        engine::Image* image = letter ? letter->getComponent<engine::Image>() : nullptr;
        if (!image) {
            engine().reportContentError(this, "Ostra",
                                        "entry " + std::to_string(i) + " has no image");
            // A bad entry also skips the 0.1 second wait, so the next letter follows without a
            // gap.
            continue;
        }
        // Each fade lasts 0.3 seconds but letters start 0.1 apart, so about three are fading in at
        // a time.
        tw::fade(*image, 1, 0.3f);
        endlessShake(*letter);
        co_await engine::wait(0.1f);
    }
    for (auto& piece : Zund) {
        if (!piece) continue;
        piece->setActive(true);
        // The target is relative to where the piece stands: one placed at x 100 slides to 160.
        // OutBack overshoots a little and then settles.
        if (auto* rect = piece->getComponent<engine::UiRect>())
            tw::anchorPosX(*rect, rect->anchoredPosition().x + 60, 0.3f)
                .ease(engine::Ease::OutBack);
        co_await engine::wait(0.2f);
    }
    // A second pass, so no piece shakes until all of them have been shown.
    for (auto& piece : Zund) {
        if (!piece) continue;
        endlessShake(*piece);
        co_await engine::wait(0.1f);
    }
    callAds(*this, "Timeline", [](AdsManager& ads) { ads.Initialize_AdNetworks(); });
    // The game splash follows only once the player has accepted the policy.
    co_await engine::waitUntil([] { return AdConstants::PolicyAccepted(); });
    // Fires once per run, after the animation and the acceptance, whichever is later. With the
    // policy already accepted, the wait adds nothing noticeable.
    OnSplashEnd.invoke();
}

SALON_REFLECT(SplashLumiroot, r) {
    r.field("Ostra", &SplashLumiroot::Ostra);
    r.field("Zund", &SplashLumiroot::Zund);
    r.field("ZundParent", &SplashLumiroot::ZundParent);
    r.field("OnSplashEnd", &SplashLumiroot::OnSplashEnd);
}

// ---- consent popup ------------------------------------------------------------------------

void SplashPopup::start() {
    // A player who accepted earlier takes the same path as one who presses Accept, so
    // OnPolicyAccept fires at each start and its listeners must expect that.
    if (AdConstants::PolicyAccepted())
        OnPolicyAccepted();
    else
        show(*this, "Start", PolicyPanel, true);
}

void SplashPopup::Accept() {
    // Recorded before the listeners run, so whatever they start can already rely on the
    // acceptance.
    AdConstants::AcceptPolicy();
    OnPolicyAccepted();
}

void SplashPopup::VisitWebsite() {
    callAds(*this, "VisitWebsite",
            [](AdsManager& ads) { platform::device().openUrl(ads.PrivacyPolicy); });
}

void SplashPopup::OnPolicyAccepted() {
    callAds(*this, "OnPolicyAccepted", [](AdsManager& ads) { ads.Initialize_AdNetworks(); });
    show(*this, "OnPolicyAccepted", PolicyPanel, false);
    OnPolicyAccept.invoke();
}

SALON_REFLECT(SplashPopup, r) {
    r.field("PolicyPanel", &SplashPopup::PolicyPanel);
    r.field("OnPolicyAccept", &SplashPopup::OnPolicyAccept);
    r.method("Accept", &SplashPopup::Accept);
    r.method("VisitWebsite", &SplashPopup::VisitWebsite);
    r.method("OnPolicyAccepted", &SplashPopup::OnPolicyAccepted);
}

// ---- game splash --------------------------------------------------------------------------

void SplashObj::start() {
    callAds(*this, "Start", [](AdsManager& ads) { ads.HideBanner(); });
    // The splash lasts 1.5 seconds whatever else happens; nothing here waits for ads.
    invoke("NextScene", 1.5f);
    invoke("HideBane", 0.01f);
    // Both are device settings, not scene settings, and nothing in this class turns them back.
    platform::device().setScreenNeverSleeps(true);
    platform::device().setMultiTouch(false);
}

void SplashObj::NextScene() { engine().scenes().load("menu"); }

void SplashObj::HideBane() {
    callAds(*this, "HideBane", [](AdsManager& ads) { ads.HideBanner(); });
    // Calls itself again every 0.01 seconds, so a banner that turns up late during the splash is
    // hidden too. A single call at start would miss it.
    invoke("HideBane", 0.01f);
}

SALON_REFLECT(SplashObj, r) {
    r.method("NextScene", &SplashObj::NextScene);
    r.method("HideBane", &SplashObj::HideBane);
}

// ---- loading screen -----------------------------------------------------------------------

void LoadingHandeler_LR::start() {
    callAds(*this, "Start", [](AdsManager& ads) { ads.HideBanner(); });
    if (!IsForCrossPromotion) {
        if (slider) slider->setFill(0);
        progress = 0;
        // Replaces whatever the content set in this field with the button on this object, or with
        // null if there is none.
        loadingButton = gameObject().getComponent<engine::Button>();
        // Locked until Preload has filled the bar, so an early tap cannot let the scene in.
        if (loadingButton) loadingButton->interactable = false;
    }
    startCoroutine(Preload(), "Preload");
}

engine::Task LoadingHandeler_LR::Preload() {
    // In cross-promotion mode nothing is loaded, so sceneToLoad stays unset and a later release
    // does nothing.
    if (IsForCrossPromotion) co_return;
    try {
        sceneToLoad = sceneUnloking == SceneUnlocking::FromSceneIndex
                          ? engine().scenes().loadAsync(sceneIndex)
                          : engine().scenes().loadAsync(sceneName);
    } catch (const engine::ContentError& e) {
        engine().reportContentError(
            this, sceneUnloking == SceneUnlocking::FromSceneIndex ? "sceneIndex" : "sceneName",
            e.what());
        co_return; // the screen stays
    }
    // Must be set before the first wait; otherwise the new scene could replace this screen as soon
    // as it is loaded.
    sceneToLoad->allowSceneActivation = false;
    if (!slider) {
        engine().reportContentError(this, "slider", "not set: the bar cannot fill");
        co_return;
    }
    // The slider is tested again each round because it may have gone during the wait.
    while (slider && slider->fill() < 1) {
        // This is the step added per tick, not the bar's position. With the load's progress at 0.9
        // a tick adds 0.01, so an empty bar needs about 100 ticks of 0.022 seconds, roughly 2.2
        // seconds. While progress is 0 the bar stands still.
        progress = sceneToLoad->progress / 90.0f;
        slider->setFill(slider->fill() + progress);
        if (sliderText)
            sliderText->text = std::to_string(static_cast<int>(slider->fill() * 100)) + "%";
        // Real-time waits do not depend on the game's time scale, so a paused game still gets
        // through loading.
        co_await engine::waitRealtime(0.022f);
    }
    co_await engine::waitRealtime(3);
    if (loadingButton) loadingButton->interactable = true;
    show(*this, "Preload", loadingGameObject, false);
    show(*this, "Preload", TapToContinueGameObject, true);
    co_await engine::waitRealtime(10);
    // Goes on by itself 10 seconds after the button was unlocked, for a player who does not tap.
    // If LoadNextScene was called before, release only sets the same flag again.
    CallToNextScene();
}

void LoadingHandeler_LR::LoadNextScene() {
    // Undoes the HideBanner from start, before the held scene is let in.
    callAds(*this, "LoadNextScene", [](AdsManager& ads) { ads.ShowBanner(); });
    release();
}

void LoadingHandeler_LR::CallToNextScene() { LoadNextScene(); }

void LoadingHandeler_LR::release() {
    // Nothing to collect or unload here: the held scene replaces this one when allowed.
    if (sceneToLoad) sceneToLoad->allowSceneActivation = true;
}

SALON_REFLECT(LoadingHandeler_LR, r) {
    r.field("IsForCrossPromotion", &LoadingHandeler_LR::IsForCrossPromotion);
    r.field("sceneUnloking", &LoadingHandeler_LR::sceneUnloking);
    r.field("sceneIndex", &LoadingHandeler_LR::sceneIndex);
    r.field("sceneName", &LoadingHandeler_LR::sceneName);
    r.field("slider", &LoadingHandeler_LR::slider);
    r.field("sliderText", &LoadingHandeler_LR::sliderText);
    r.field("tapToContinue", &LoadingHandeler_LR::tapToContinue);
    r.field("gifItem", &LoadingHandeler_LR::gifItem);
    r.field("loadingGameObject", &LoadingHandeler_LR::loadingGameObject);
    r.field("TapToContinueGameObject", &LoadingHandeler_LR::TapToContinueGameObject);
    r.field("loadingButton", &LoadingHandeler_LR::loadingButton);
    r.field("progress", &LoadingHandeler_LR::progress);
    r.method("LoadNextScene", &LoadingHandeler_LR::LoadNextScene);
    r.method("CallToNextScene", &LoadingHandeler_LR::CallToNextScene);
}

// ---- layer swap ---------------------------------------------------------------------------

void LoadNewPanle::start() { ShowOldCanvse(); }
// Each call starts its own delayed swap. A second call within 1.7 seconds only repeats the same
// end state.
void LoadNewPanle::ShowOldCanvse() { startCoroutine(Swap(), "Swap"); }

engine::Task LoadNewPanle::Swap() {
    co_await engine::wait(1.7f);
    // No wait stands between the two switches, so no frame shows both layers or neither.
    show(*this, "Swap", OldCanvse, true);
    show(*this, "Swap", NewCanvse, false);
}

SALON_REFLECT(LoadNewPanle, r) {
    r.field("OldCanvse", &LoadNewPanle::OldCanvse);
    r.field("NewCanvse", &LoadNewPanle::NewCanvse);
    r.method("ShowOldCanvse", &LoadNewPanle::ShowOldCanvse);
}

// ---- scene buttons ------------------------------------------------------------------------

void HomeBtnObj::leaveFor(const char* scene) {
    // The cover goes up before the load is asked for. Without one the player still leaves, only
    // uncovered.
    if (loadingPanel)
        loadingPanel->setActive(true);
    else
        engine().reportContentError(this, "loadingPanel", "not set: no cover while loading");
    engine().scenes().load(scene);
}

void HomeBtnObj::NextBtnClick() {
    // A static flag, so it outlives this scene; it is set before the load so that the dress-up
    // scene finds it.
    DressUpObj::_enableCharacter = true;
    leaveFor("MakeUp&DressUp");
}
void HomeBtnObj::HomeBtnClick() { leaveFor("menu"); }
void HomeBtnObj::BackToHairWash() { leaveFor("HairWashing"); }

SALON_REFLECT(HomeBtnObj, r) {
    r.field("loadingPanel", &HomeBtnObj::loadingPanel);
    r.method("NextBtnClick", &HomeBtnObj::NextBtnClick);
    r.method("HomeBtnClick", &HomeBtnObj::HomeBtnClick);
    r.method("BackToHairWash", &HomeBtnObj::BackToHairWash);
}

// ---- panel pop ----------------------------------------------------------------------------

void MainPanelEnable::onEnable() {
    // Col is switched with the panel: on in onEnable, off in onDisable.
    show(*this, "OnEnable", Col, true);
    tw::scale(gameObject(), {1.1f, 1.1f, 0}, 0.3f);
}

void MainPanelEnable::onDisable() { show(*this, "OnDisable", Col, false); }

SALON_REFLECT(MainPanelEnable, r) { r.field("Col", &MainPanelEnable::Col); }

// ---- loaders ------------------------------------------------------------------------------

void LoadingBarScript::LoadScene(std::string scene) {
    auto op = engine().scenes().loadAsync(scene);
    startCoroutine(WaitForLoad(op), "WaitForLoad");
}

// The pointer is taken by value, so the coroutine holds its own share of the load. A reference
// would dangle once LoadScene returns at the first wait.
engine::Task LoadingBarScript::WaitForLoad(std::shared_ptr<engine::AsyncLoad> op) {
    while (!op->isDone)
        co_await engine::nextFrame();
}

SALON_REFLECT(LoadingBarScript, r) {
    r.field("loadScene", &LoadingBarScript::loadScene);
    r.field("LoadingSceneName", &LoadingBarScript::LoadingSceneName);
    r.field("_CountDot", &LoadingBarScript::_CountDot);
    r.method("LoadScene", &LoadingBarScript::LoadScene);
}

// Loads by index, so reordering the scene list changes where this leads.
void LoadScene::LoadMe() { engine().scenes().load(1); }
SALON_REFLECT(LoadScene, r) { r.method("LoadMe", &LoadScene::LoadMe); }

// The returned handle is dropped, so nothing here can hold the scene back or follow its progress.
void LoadingObj::start() { engine().scenes().loadAsync("2.Selection"); }
SALON_REFLECT(LoadingObj, r) {}

} // namespace game
