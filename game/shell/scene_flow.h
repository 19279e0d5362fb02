// Scene flow: the launch sequence (consent popup, studio splash, game splash), loading
// screens, scene switches from buttons and the panel pop.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/ui/ui.h"

namespace game {

// The studio splash: bobbing mascot, letters fading in and shaking, mascot pieces sliding in.
class SplashLumiroot : public engine::Component {
    SALON_COMPONENT(SplashLumiroot)
public:
    std::vector<engine::Ref<engine::GameObject>> Ostra; // letters, alpha 0 in content
    std::vector<engine::Ref<engine::GameObject>> Zund;  // mascot pieces, inactive in content
    engine::Ref<engine::UiRect> ZundParent;
    engine::Event OnSplashEnd; // raised after the timeline once the policy is accepted

    void start() override;
    engine::Task Timeline();

private:
    static void endlessShake(engine::GameObject& piece);
};

// The consent popup over the studio splash.
class SplashPopup : public engine::Component {
    SALON_COMPONENT(SplashPopup)
public:
    engine::Ref<engine::GameObject> PolicyPanel;
    engine::Event OnPolicyAccept;

    void start() override;
    void Accept();
    void VisitWebsite();
    void OnPolicyAccepted();
};

// The game splash: hides the banner again and again and opens "menu" after 1.5 s.
class SplashObj : public engine::Component {
    SALON_COMPONENT(SplashObj)
public:
    void start() override;
    void NextScene();
    void HideBane();
};

enum class SceneUnlocking { FromSceneString = 0, FromSceneIndex = 1 };

// A loading screen with a progress bar and tap to continue.
class LoadingHandeler_LR : public engine::Component {
    SALON_COMPONENT(LoadingHandeler_LR)
public:
    bool IsForCrossPromotion = false;
    SceneUnlocking sceneUnloking = SceneUnlocking::FromSceneIndex;
    int sceneIndex = 0;
    std::string sceneName;
    engine::Ref<engine::Image> slider;
    engine::Ref<engine::Text> sliderText;
    engine::Ref<engine::Text> tapToContinue;
    engine::Ref<engine::GameObject> gifItem;
    engine::Ref<engine::GameObject> loadingGameObject;
    engine::Ref<engine::GameObject> TapToContinueGameObject;
    engine::Ref<engine::Button> loadingButton;
    float progress = 0;
    std::shared_ptr<engine::AsyncLoad> sceneToLoad;

    void start() override;
    engine::Task Preload();
    void LoadNextScene();
    void CallToNextScene();

private:
    void release();
};

// Swaps two UI layers 1.7 s after the scene starts and on request.
class LoadNewPanle : public engine::Component {
    SALON_COMPONENT(LoadNewPanle)
public:
    engine::Ref<engine::GameObject> OldCanvse;
    engine::Ref<engine::GameObject> NewCanvse;

    void start() override;
    void ShowOldCanvse();
    engine::Task Swap();
};

// Buttons that leave for the menu, the dress-up scene or the washing scene.
class HomeBtnObj : public engine::Component {
    SALON_COMPONENT(HomeBtnObj)
public:
    engine::Ref<engine::GameObject> loadingPanel;

    void NextBtnClick();
    void HomeBtnClick();
    void BackToHairWash();

private:
    void leaveFor(const char* scene);
};

// Grows a popup panel each time it opens.
class MainPanelEnable : public engine::Component {
    SALON_COMPONENT(MainPanelEnable)
public:
    engine::Ref<engine::GameObject> Col;
    void onEnable() override;
    void onDisable() override;
};

// Loads a scene by name asynchronously (content-bound).
class LoadingBarScript : public engine::Component {
    SALON_COMPONENT(LoadingBarScript)
public:
    std::string loadScene, LoadingSceneName;
    int _CountDot = 0;
    void LoadScene(std::string scene);
    engine::Task WaitForLoad(std::shared_ptr<engine::AsyncLoad> op);
};

// Opens build position 1.
class LoadScene : public engine::Component {
    SALON_COMPONENT(LoadScene)
public:
    void LoadMe();
};

// Opens the level map as soon as it has loaded.
class LoadingObj : public engine::Component {
    SALON_COMPONENT(LoadingObj)
public:
    void start() override;
};

} // namespace game
