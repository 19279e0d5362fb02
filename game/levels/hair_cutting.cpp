#include "game/levels/hair_cutting.h"

#include "engine/draw/animation.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/shell/coins.h"
#include "platform/platform.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;
namespace tw = engine::tween;

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};

HairCuttingObj& controller() {
    if (!HairCuttingObj::instance) engine::contentError("no HairCuttingObj in this scene");
    return *HairCuttingObj::instance;
}

void tint(GameObject* o, engine::Color c) {
    if (!o) return;
    if (auto* s = o->getComponent<engine::Sprite>()) s->color = c;
}

void switchAnimation(GameObject& tool, bool on) {
    if (auto* a = tool.getComponent<engine::Animation>()) a->setEnabled(on);
}

// A work finished on the hair.
void celebrate() {
    if (HairCuttingObj::instance) HairCuttingObj::instance->OnWorkDone.invoke();
}

} // namespace

// ---- the controller -----------------------------------------------------------------------

void HairCuttingObj::awake() {
    instance = this;
    // The first box collider of each tool, for the new ones a tool gets after each work.
    for (const auto& tool : {ScissorW, StraightW, GrowerW}) {
        if (!tool) continue;
        Shape shape{tool};
        if (auto* box = tool->getComponent<engine::BoxCollider>()) {
            shape.size = box->size;
            shape.offset = box->offset;
            shape.trigger = box->isTrigger;
        }
        shapes_.push_back(shape);
    }
}

void HairCuttingObj::start() {
    HairDetect_Bool = false;
    if (!NextBtn) {
        engine().reportContentError(this, "NextBtn", "not set: the level cannot be left by Next");
        return;
    }
    Ref<HairCuttingObj> self = this;
    tw::scale(*NextBtn, {1, 1, 0}, kNextGrow).delay(kNextDelay).onComplete([self] {
        if (self) self->award();
    });
}

void HairCuttingObj::award() {
    if (awarded_) return;
    awarded_ = true;
    awardCoins(*this, "NextBtn", kNextCoins);
    // Next answers only from the award on, so a tap while it grows loses no coins.
    if (NextBtn)
        if (auto* b = NextBtn->getComponent<engine::Button>()) b->interactable = true;
    OnLevelDone.invoke();
}

void HairCuttingObj::whitenAll() {
    for (auto& picture : AllWorkingHairs)
        if (picture) picture->color = kWhite;
}

void HairCuttingObj::giveDrags() {
    for (const auto& tool : {ScissorW, StraightW, GrowerW})
        if (tool && !tool->getComponent<HairCuttingDrag>()) tool->addComponent<HairCuttingDrag>();
}

void HairCuttingObj::disarm(GameObject& tool) {
    if (auto* drag = tool.getComponent<HairCuttingDrag>()) engine::destroy(*drag);
    if (auto* box = tool.getComponent<engine::BoxCollider>()) engine::destroy(*box);
}

void HairCuttingObj::rearm(GameObject& tool) {
    if (!tool.getComponent<engine::BoxCollider>()) {
        auto& box = tool.addComponent<engine::BoxCollider>();
        bool known = false;
        for (const Shape& s : shapes_)
            if (s.tool == &tool) {
                box.size = s.size;
                box.offset = s.offset;
                box.isTrigger = s.trigger;
                known = true;
            }
        if (!known)
            engine().reportContentError(this, "ScissorW",
                                        tool.path() +
                                            " is none of ScissorW, StraightW, GrowerW: its new "
                                            "box collider is 1 by 1");
    }
    if (!tool.getComponent<HairCuttingDrag>()) tool.addComponent<HairCuttingDrag>();
}

SALON_REFLECT(HairCuttingObj, r) {
    r.staticField("instance", &HairCuttingObj::instance);
    r.field("HairDetect_Bool", &HairCuttingObj::HairDetect_Bool);
    r.field("AllWorkingHairs", &HairCuttingObj::AllWorkingHairs);
    r.field("WorkingHair", &HairCuttingObj::WorkingHair);
    r.field("RBackHair", &HairCuttingObj::RBackHair);
    r.field("LBackHair", &HairCuttingObj::LBackHair);
    r.field("NextBtn", &HairCuttingObj::NextBtn);
    r.field("ScissorW", &HairCuttingObj::ScissorW);
    r.field("StraightW", &HairCuttingObj::StraightW);
    r.field("GrowerW", &HairCuttingObj::GrowerW);
    r.field("OnWorkDone", &HairCuttingObj::OnWorkDone);
    r.field("OnLevelDone", &HairCuttingObj::OnLevelDone);
    r.order(-100); // its instance and the tools' shapes are there before any start
}

// ---- a hair group -------------------------------------------------------------------------

const std::vector<engine::SpriteAsset>*
MianHairHandler::straightPictures(const std::string& group) const {
    if (group == "RHairs2") return &R_Hairs2;
    if (group == "RHairs3") return &R_Hairs3;
    if (group == "LHair2") return &L_Hairs2;
    if (group == "LHairs3") return &L_Hairs3;
    return nullptr;
}

void MianHairHandler::start() {
    CheckStatus();
    if (gameObject().childCount() < 3) {
        usable_ = false;
        engine().reportContentError(this, "CheckStatus",
                                    "the group has " + std::to_string(gameObject().childCount()) +
                                        " of its 3 lengths: it takes no work");
        return;
    }
    const std::string& name = gameObject().name();
    if (const auto* pictures = straightPictures(name); pictures && pictures->size() < 3) {
        const char* field = name == "RHairs2"   ? "R_Hairs2"
                            : name == "RHairs3" ? "R_Hairs3"
                            : name == "LHair2"  ? "L_Hairs2"
                                                : "L_Hairs3";
        engine().reportContentError(this, field,
                                    std::to_string(pictures->size()) +
                                        " of the 3 straight pictures: straightening keeps this "
                                        "group's pictures");
    }
    if (name == "StaticHair" && StraightUppHair.empty())
        engine().reportContentError(this, "StraightUppHair",
                                    "not set: straightening keeps the top hair's picture");
}

void MianHairHandler::CheckStatus() {
    for (int i = 0; i < 3 && i < gameObject().childCount(); ++i)
        if (gameObject().child(i).activeSelf()) active_ChildNmbr = i;
}

void MianHairHandler::showLength() {
    for (int i = 0; i < 3; ++i)
        gameObject().child(i).setActive(i == active_ChildNmbr);
}

void MianHairHandler::workDone() {
    HairCuttingObj& hc = controller();
    hc.whitenAll();
    hc.HairDetect_Bool = false;
}

void MianHairHandler::CuttingWork() {
    GameObject& scissors = *Scissor;
    controller().disarm(scissors);
    if (active_ChildNmbr < 2) {
        switchAnimation(scissors, true);
        if (ScissorSound) ScissorSound->play();
        Ref<MianHairHandler> self = this;
        tw::localMoveY(scissors, scissors.transform().localPosition().y + 1, 0.25f).loops(8);
        tw::rotateZ(scissors, 40, 0.25f).loops(8).onComplete([self] {
            if (!self) return;
            MianHairHandler& h = *self;
            if (h.WinkedEye) h.WinkedEye->setActive(true);
            if (h.Scissor) switchAnimation(*h.Scissor, false);
            if (h.ScissorSound) h.ScissorSound->stop();
            h.active_ChildNmbr += 1;
            h.showLength();
            h.invoke("ScissorReset_Pos", 0.2f);
            celebrate();
        });
    } else {
        platform::device().vibrate();
        invoke("ScissorReset_Pos", 0.1f);
    }
    workDone();
}

void MianHairHandler::GrowingWork() {
    GameObject& grower = *Grower;
    controller().disarm(grower);
    if (active_ChildNmbr > 0) {
        Ref<MianHairHandler> self = this;
        Ref<GameObject> tool = &grower;
        tw::rotateZ(grower, 128, 0.4f);
        tw::localJump(grower, kGrowerWorkPlace, 1, 1, 0.5f).onComplete([self, tool] {
            if (!self || !tool) return;
            const float x = tool->transform().localPosition().x;
            tw::localMoveX(*tool, x + 0.5f, 0.25f).delay(0.2f).loops(8).onComplete([self] {
                if (!self) return;
                MianHairHandler& h = *self;
                if (h.GrowerSound) h.GrowerSound->play();
                h.active_ChildNmbr -= 1;
                h.showLength();
                h.invoke("GrowerReset_Pos", 0.2f);
                celebrate();
            });
        });
    } else {
        platform::device().vibrate();
        invoke("GrowerReset_Pos", 0.1f);
    }
    workDone();
}

void MianHairHandler::StraightWork() {
    GameObject& straightener = *Straight;
    controller().disarm(straightener);
    switchAnimation(straightener, true);
    if (StarighSound) StarighSound->play();
    Ref<MianHairHandler> self = this;
    tw::localMoveY(straightener, straightener.transform().localPosition().y + 0.5f, 0.25f)
        .loops(8)
        .onComplete([self] {
            if (!self) return;
            MianHairHandler& h = *self;
            if (h.Straight) switchAnimation(*h.Straight, false);
            if (h.StarighSound) h.StarighSound->stop();
            GameObject* hair =
                HairCuttingObj::instance ? HairCuttingObj::instance->WorkingHair.get() : nullptr;
            if (hair) {
                if (const auto* pictures = h.straightPictures(hair->name());
                    pictures && pictures->size() >= 3 && hair->childCount() >= 3) {
                    for (int i = 0; i < 3; ++i)
                        if (auto* s = hair->child(i).getComponent<engine::Sprite>())
                            s->sprite = (*pictures)[static_cast<size_t>(i)];
                } else if (hair->name() == "StaticHair" && !h.StraightUppHair.empty()) {
                    if (auto* s = hair->getComponent<engine::Sprite>())
                        s->sprite = h.StraightUppHair;
                }
            }
            h.invoke("StraightReset_Pos", 0.2f);
            celebrate();
        });
    workDone();
}

void MianHairHandler::resetTool(const Ref<GameObject>& tool, Vec3 home, bool turnBack) {
    GameObject& t = *tool; // a dead reference names its field
    Ref<MianHairHandler> self = this;
    Ref<GameObject> target = &t;
    tw::localJump(t, home, 1, 1, 0.3f).onComplete([self, target] {
        if (!target || !HairCuttingObj::instance) return;
        // The new drag component records this place as the tool's home.
        HairCuttingObj::instance->rearm(*target);
        if (self) self->DragssAD();
    });
    if (turnBack) tw::rotateZ(t, 0, 0.25f);
}

void MianHairHandler::ScissorReset_Pos() { resetTool(Scissor, kScissorHome, false); }
void MianHairHandler::GrowerReset_Pos() { resetTool(Grower, kGrowerHome, true); }
void MianHairHandler::StraightReset_Pos() { resetTool(Straight, kStraightHome, false); }

void MianHairHandler::DragssAD() { controller().giveDrags(); }

SALON_REFLECT(MianHairHandler, r) {
    r.field("active_ChildNmbr", &MianHairHandler::active_ChildNmbr);
    r.field("Scissor", &MianHairHandler::Scissor);
    r.field("Grower", &MianHairHandler::Grower);
    r.field("Straight", &MianHairHandler::Straight);
    r.field("WinkedEye", &MianHairHandler::WinkedEye);
    r.field("R_Hairs2", &MianHairHandler::R_Hairs2);
    r.field("R_Hairs3", &MianHairHandler::R_Hairs3);
    r.field("L_Hairs2", &MianHairHandler::L_Hairs2);
    r.field("L_Hairs3", &MianHairHandler::L_Hairs3);
    r.field("ScissorSound", &MianHairHandler::ScissorSound);
    r.field("StarighSound", &MianHairHandler::StarighSound);
    r.field("GrowerSound", &MianHairHandler::GrowerSound);
    r.field("StraightUppHair", &MianHairHandler::StraightUppHair);
    r.method("StraightWork", &MianHairHandler::StraightWork);
    r.method("CuttingWork", &MianHairHandler::CuttingWork);
    r.method("GrowingWork", &MianHairHandler::GrowingWork);
    r.method("StraightReset_Pos", &MianHairHandler::StraightReset_Pos);
    r.method("ScissorReset_Pos", &MianHairHandler::ScissorReset_Pos);
    r.method("GrowerReset_Pos", &MianHairHandler::GrowerReset_Pos);
    r.method("DragssAD", &MianHairHandler::DragssAD);
    r.method("CheckStatus", &MianHairHandler::CheckStatus);
}

// ---- drop targets -------------------------------------------------------------------------

bool HairControll::isToolTip(const GameObject& o) {
    const std::string& n = o.name();
    return n == "ColScissor" || n == "ColGrower" || n == "ColStraight";
}

void HairControll::onTriggerEnter(engine::Collider& other) {
    if (!isToolTip(other.gameObject())) return;
    GameObject* length = gameObject().parent();
    GameObject* group = length ? length->parent() : nullptr;
    if (!group) engine::contentError("the contact is not under a length of a hair group");
    HairCuttingObj& hc = controller();
    SelectedHair_Parent = group;
    hc.HairDetect_Bool = true;
    hc.whitenAll();
    tint(length, kGrey);
    hc.WorkingHair = group;
    if (group->name() == "LHair1") tint(hc.LBackHair.get(), kGrey);
    if (group->name() == "RHairs1") tint(hc.RBackHair.get(), kGrey);
}

void HairControll::onTriggerExit(engine::Collider&) {
    HairCuttingObj& hc = controller();
    hc.whitenAll();
    hc.HairDetect_Bool = false;
}

SALON_REFLECT(HairControll, r) {
    r.field("SelectedHair_Parent", &HairControll::SelectedHair_Parent);
}

void UpperHairControll::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().name() != "ColStraight") return;
    HairCuttingObj& hc = controller();
    hc.HairDetect_Bool = true;
    hc.whitenAll();
    tint(gameObject().parent(), kGrey);
    hc.WorkingHair = gameObject().parent();
    SelectedHair_Parent = gameObject().parent();
}

void UpperHairControll::onTriggerExit(engine::Collider& other) {
    if (other.gameObject().name() != "ColStraight") return;
    HairCuttingObj& hc = controller();
    hc.whitenAll();
    tint(gameObject().parent(), kWhite);
    hc.HairDetect_Bool = false;
}

SALON_REFLECT(UpperHairControll, r) {
    r.field("SelectedHair_Parent", &UpperHairControll::SelectedHair_Parent);
}

// ---- the diagnostic -----------------------------------------------------------------------

void InputController::update() {
    auto& in = engine::input::input();
    if (!in.pointerHeld()) return;
    const engine::Vec2 point = in.pointerWorld().xy();
    for (const auto& hit : engine::physics::physics().raycast(point, {0, 0})) {
        GameObject* parent = hit.collider->gameObject().parent();
        if (parent && parent->getComponent<HairControll>())
            engine::log::info("hit : " + parent->name());
    }
}

SALON_REFLECT(InputController, r) { (void)r; }

// ---- the tools ----------------------------------------------------------------------------

std::string HairCuttingDrag::missingParts() const {
    return gameObject().childCount() > 0 ? std::string() : "a first child (its tip)";
}

void HairCuttingDrag::onPress() {
    HairCuttingObj& hc = controller();
    hc.HairDetect_Bool = false;
    GameObject& tool = gameObject();
    tool.child(0).setActive(true);
    const std::string& name = tool.name();
    // The other two tools cannot be picked up until this one is home again.
    for (const auto& other : {hc.ScissorW, hc.StraightW, hc.GrowerW})
        if (other && other.get() != &tool &&
            (name == "Scissor" || name == "Straight" || name == "Grower"))
            if (auto* drag = other->getComponent<HairCuttingDrag>()) engine::destroy(*drag);
    if (name == "Grower") tw::rotateZ(tool, 46, 0.2f).shortest();
}

void HairCuttingDrag::onRelease() {
    HairCuttingObj& hc = controller();
    GameObject& tool = gameObject();
    const std::string& name = tool.name();
    MianHairHandler* hair =
        hc.WorkingHair ? hc.WorkingHair->getComponent<MianHairHandler>() : nullptr;
    if (hc.HairDetect_Bool && hc.WorkingHair && !hair)
        engine().reportContentError(this, "OnPointerUp",
                                    hc.WorkingHair->path() +
                                        " is a target without MianHairHandler: the tool goes home");
    // The work moves the tool; it comes home by the work's reset.
    if (hc.HairDetect_Bool && hair && hair->usable() && name == "Straight") {
        hair->StraightWork();
    } else if (hc.HairDetect_Bool && hair && hair->usable() && name == "Scissor") {
        hair->CuttingWork();
    } else if (hc.HairDetect_Bool && hair && hair->usable() && name == "Grower") {
        hair->GrowingWork();
    } else {
        jumpHome();
        if (name == "Grower") tw::rotateZ(tool, 0, 0.2f);
        hc.giveDrags();
    }
    tool.child(0).setActive(false);
}

SALON_REFLECT_DERIVED(HairCuttingDrag, ToolDrag, r) { (void)r; }

} // namespace game
