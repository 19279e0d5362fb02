// The hair cutting level ("5.HairCutting"): three tools in a tray (scissors "Scissor",
// straightener "Straight", grower "Grower") dragged onto the character's hair groups. Let go
// over a group, the scissors shorten it by one length, the grower lengthens it, the
// straightener swaps its pictures for straight ones; let go elsewhere, the tool jumps home.
// One tool at a time: holding or working one takes the others' drag components away until
// it is home again. Eight seconds after the start the Next button grows in with 30 coins.
//
// Scene: a hair group (MianHairHandler) has its lengths as children 0 to 2 (longest first,
// one shown), each with a contact child (HairControll, a trigger). The top hair "StaticHair"
// carries MianHairHandler and a contact child (UpperHairControll). A tool's child 0 is its
// tip ("ColScissor", "ColStraight", "ColGrower": a trigger with a body), shown while held.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/draw/sprite.h"
#include "engine/sound/sound.h"
#include "game/levels/tool_drag.h"

namespace game {

class HairCuttingObj : public engine::Component {
    SALON_COMPONENT(HairCuttingObj)
public:
    static inline engine::Ref<HairCuttingObj> instance;
    static constexpr float kNextDelay = 8, kNextGrow = 0.35f;
    static constexpr int kNextCoins = 30;

    bool HairDetect_Bool = false;
    std::vector<engine::Ref<engine::Sprite>> AllWorkingHairs;
    engine::Ref<engine::GameObject> WorkingHair;
    engine::Ref<engine::GameObject> RBackHair, LBackHair;
    engine::Ref<engine::GameObject> NextBtn;
    engine::Ref<engine::GameObject> ScissorW, StraightW, GrowerW;
    // Raised when a cut, a growth or a straightening is finished, and when Next comes with
    // the coins: the scene's reaction and celebration.
    engine::Event OnWorkDone, OnLevelDone;

    void awake() override;
    void start() override;

    void whitenAll();
    // A drag component for each tool that has none.
    void giveDrags();
    // Takes a tool's drag component and box collider away; rearm() gives them back, the
    // collider with the size and offset of the tool's first one.
    void disarm(engine::GameObject& tool);
    void rearm(engine::GameObject& tool);
    bool awarded() const { return awarded_; }

private:
    struct Shape {
        engine::Ref<engine::GameObject> tool;
        engine::Vec2 size{1, 1}, offset{0, 0};
        bool trigger = false;
    };
    void award();
    std::vector<Shape> shapes_;
    bool awarded_ = false;
};

class MianHairHandler : public engine::Component {
    SALON_COMPONENT(MianHairHandler)
public:
    static constexpr engine::Vec3 kScissorHome{0.16f, -3.35f, 0};
    static constexpr engine::Vec3 kStraightHome{2.69f, -2.98f, 0};
    static constexpr engine::Vec3 kGrowerHome{-2.29f, -2.22f, 0};
    static constexpr engine::Vec3 kGrowerWorkPlace{-0.49f, 4.66f, 0};

    int active_ChildNmbr = 0;
    engine::Ref<engine::GameObject> Scissor, Grower, Straight;
    engine::Ref<engine::GameObject> WinkedEye;
    std::vector<engine::SpriteAsset> R_Hairs2, R_Hairs3, L_Hairs2, L_Hairs3;
    engine::Ref<engine::SoundSource> ScissorSound, StarighSound, GrowerSound;
    engine::SpriteAsset StraightUppHair;

    void start() override;
    void CheckStatus();
    void CuttingWork();
    void GrowingWork();
    void StraightWork();
    void ScissorReset_Pos();
    void GrowerReset_Pos();
    void StraightReset_Pos();
    void DragssAD();

    // False for a group without its three lengths: it takes no work.
    bool usable() const { return usable_; }

private:
    void showLength();
    void workDone();
    void resetTool(const engine::Ref<engine::GameObject>& tool, engine::Vec3 home, bool turnBack);
    const std::vector<engine::SpriteAsset>* straightPictures(const std::string& group) const;
    bool usable_ = true;
};

// The contact of one length of a hair group: a tool tip entering makes the group the target.
class HairControll : public engine::Component {
    SALON_COMPONENT(HairControll)
public:
    engine::Ref<engine::GameObject> SelectedHair_Parent;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    static bool isToolTip(const engine::GameObject& o);
};

// The contact of the top hair: only the straightener's tip makes it the target.
class UpperHairControll : public engine::Component {
    SALON_COMPONENT(UpperHairControll)
public:
    engine::Ref<engine::GameObject> SelectedHair_Parent;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};

// A diagnostic: while the pointer is held, logs "hit : " and the name of the parent of each
// collider under it whose parent carries a HairControll.
class InputController : public engine::Component {
    SALON_COMPONENT(InputController)
public:
    void update() override;
};

// The tools of this level. The press locks the other tools and shows the tip; a release over
// a hair group hands the work to the group, elsewhere the tool jumps home and the others
// are free again.
class HairCuttingDrag : public ToolDrag {
    SALON_COMPONENT(HairCuttingDrag)
protected:
    void onPress() override;
    void onRelease() override;
    std::string missingParts() const override;
};

} // namespace game
