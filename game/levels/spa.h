// The spa level ("3.HairSPA"): three treatments in a fixed order. The sponge foams the hair
// (one bubble a frame while it is held over the hair area, 90 in all), the shower rinses it
// (the wet layers come up, the foam goes), the dryer dries it (the long hair comes up, the
// wet layers go). A tool button brings its tool in; 0.7 s later the tool can be dragged; its
// treatment's end retires it, pays 10 coins and unlocks the next button. After the dryer the
// Next button grows in.
//
// The start state the code relies on: the shower and dryer buttons not interactable, the
// sponge and Next at scale 0, the shower and dryer away from local x 1.71, the hair area
// (HairCol) hidden, Foam_Hair opaque and the wet and long layers clear.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/draw/animation.h"
#include "engine/draw/sprite.h"
#include "engine/sound/sound.h"
#include "engine/ui/ui.h"
#include "game/levels/tool_drag.h"

namespace game {

class SpaObj : public engine::Component {
    SALON_COMPONENT(SpaObj)
public:
    static inline engine::Ref<SpaObj> instance;
    static constexpr float kBringIn = 0.5f, kDraggableAfter = 0.7f, kWorkingX = 1.71f;
    static constexpr float kHopPower = 100, kHopSeconds = 0.3f;
    static constexpr int kCoinsPerTreatment = 10;
    enum Tool { Sponge_ = 0, Shower_ = 1, Dryer_ = 2 };

    engine::Ref<engine::GameObject> Sponge, Shower, Dryer;
    engine::Ref<engine::GameObject> NextBtn;
    engine::Ref<engine::GameObject> Btn, obj;
    std::vector<engine::Ref<engine::Animation>> All_Buttons;
    engine::Ref<engine::GameObject> HairCol;
    engine::Ref<engine::GameObject> ShampooBtn, ShowerBtn, DryerBtn;
    engine::Ref<engine::GameObject> BubblePlace;
    engine::Ref<engine::GameObject> WinkedOneEye, WinkedEye;
    engine::Ref<engine::Sprite> Wet_Hair, Foam_Hair, WaterLayer, Long_Hair, Long_HairBack;
    engine::Ref<engine::SoundSource> DryerSound, ShowerSound, KissSound;
    // Raised as each treatment ends, for the scene's reaction and celebration.
    engine::Event OnSpongeDone, OnShowerDone, OnDryerDone;

    void awake() override;
    void start() override;
    void ToolClick(int i);
    void WaitAnim();

    // A treatment ended: its tool takes no further click, and its hook is raised.
    void finished(Tool tool);
    bool isFinished(Tool tool) const { return finished_[tool]; }

    // A jump of a button's local position onto itself (power 100, one jump, 0.3 s).
    static void hop(engine::GameObject& button);
    // "Scaling" on a button's animation.
    static void highlight(engine::GameObject* button, bool on);

private:
    engine::GameObject* buttonOf(int i) const;
    bool finished_[3] = {false, false, false};
};

// The spa's tools: the sponge follows the finger freely, the shower and the dryer follow it
// slowly within bounds; the shower and the dryer treat the hair while they move inside the
// hair box. A release always jumps home.
class SpaDrag : public ToolDrag {
    SALON_COMPONENT(SpaDrag)
public:
    static constexpr float kSpongeFollow = 15, kToolFollow = 3;
    static constexpr float kMinX = -1.02f, kMaxX = 1.83f, kMinY = 0.28f, kMaxY = 5.36f;
    // The hair box (strict): the treatment runs only in here.
    static constexpr float kBoxMinX = -2.11f, kBoxMaxX = 1.96f, kBoxMinY = 0.54f, kBoxMaxY = 5.41f;
    static constexpr float kRise = 0.35f, kFade = 3, kFadeFrom = 0.75f;

    engine::Vec3 Cpos{0, 0, 0};
    bool moving = false;
    float x = 0, y = 0;

    void start() override;

protected:
    void onPress() override;
    void carry(const engine::PointerEvent& e) override;
    void onRelease() override;
    std::string missingParts() const override;

private:
    void shower(SpaObj& spa, float dt);
    void dryer(SpaObj& spa, float dt);
    void showerDone(SpaObj& spa);
    void dryerDone(SpaObj& spa);
    void particles(bool on);
    bool done_ = false;
};

// The hair area the sponge foams: one bubble a frame while the pointer is over it; the 90th
// ends the sponge's treatment.
class FoamHairWork : public engine::Component {
    SALON_COMPONENT(FoamHairWork)
public:
    static constexpr int kBubbles = 90;
    static constexpr float kBubbleScale = 0.6f, kBubbleGrow = 0.25f;

    engine::Ref<engine::GameObject> BubblePrefab, BubblePlace, Sponge;
    int count = 0;
    engine::Ref<engine::GameObject> bubb;
    engine::Ref<engine::Button> ShowerBtn, SpongeBtn;
    engine::Ref<engine::SoundSource> shampooSound;
    bool onetime = true;

    void start() override;
    void onPointerOver(const engine::PointerEvent& e) override;

private:
    void bubble(engine::Vec3 point);
    void spongeDone();
    bool reportedNoTemplate_ = false;
};

} // namespace game
