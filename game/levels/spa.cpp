/*
 * Runs the three hair treatments as a chain in which each finished one frees the next tool's
 * button. ToolClick brings a tool in and schedules WaitAnim, which gives it a SpaDrag. The sponge
 * then works indirectly, by switching on the hair area whose FoamHairWork counts bubbles, while
 * the shower and dryer shift layer alphas from carry(). Those alphas are the progress itself, so
 * letting go of a tool and picking it up again resumes where it stopped. The parts meet through
 * SpaObj::instance, which awake() sets, and report their end through finished().
 */
#include "game/levels/spa.h"

#include <algorithm>

#include "engine/draw/particles.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"
#include "game/shell/coins.h"
#include "game/shell/sound_managers.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;
namespace tw = engine::tween;

namespace {

SpaObj& spa() {
    if (!SpaObj::instance) engine::contentError("no SpaObj in this scene");
    return *SpaObj::instance;
}

void show(const Ref<GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

// Layers change alpha only; the colour is white. Alpha is not clamped.
float alphaOf(const Ref<engine::Sprite>& layer) { return layer ? layer->color.a : 0; }
void setAlpha(const Ref<engine::Sprite>& layer, float alpha) {
    if (layer) layer->color = {1, 1, 1, alpha};
}
// Fading can run below 0, so a layer that must end at exactly 0 needs a closing setAlpha, as the
// foam gets in showerDone.
void addAlpha(const Ref<engine::Sprite>& layer, float delta) {
    setAlpha(layer, alphaOf(layer) + delta);
}

// Callers use this on every working step, so a sound already running is left alone.
void playUnlessPlaying(const Ref<engine::SoundSource>& source) {
    if (source && !source->isPlaying()) source->play();
}
void stop(const Ref<engine::SoundSource>& source) {
    if (source) source->stop();
}

} // namespace

// ---- the controller -----------------------------------------------------------------------

void SpaObj::awake() { instance = this; }

void SpaObj::start() {
    if (ShampooBtn)
        hop(*ShampooBtn);
    else
        engine().reportContentError(this, "ShampooBtn",
                                    "not set: the sponge's button does not hop");
}

// The landing place is wherever the button is at the call, so call this while the button is at
// rest.
void SpaObj::hop(GameObject& button) {
    tw::localJump(button, button.transform().localPosition(), kHopPower, 1, kHopSeconds);
}

void SpaObj::highlight(GameObject* button, bool on) {
    if (!button) return;
    if (auto* a = button->getComponent<engine::Animation>()) a->setBool("Scaling", on);
}

// The array order must match the Tool values, and i is not checked here: ToolClick has already
// limited it to 0 to 2.
GameObject* SpaObj::buttonOf(int i) const {
    const Ref<GameObject>* buttons[] = {&ShampooBtn, &ShowerBtn, &DryerBtn};
    return buttons[i]->get();
}

void SpaObj::ToolClick(int i) {
    if (i < 0 || i > 2) {
        engine().reportContentError(this, "ToolClick",
                                    "tool " + std::to_string(i) + " is not one of 0 to 2");
        return;
    }
    // A finished tool has lost its collider and is shrunk to nothing, so it must not be brought in
    // again.
    if (finished_[i]) return;
    playRandomClick(*this, "ToolClick");
    for (auto& animation : All_Buttons)
        if (animation) animation->setBool("Scaling", false);
    // The button the player pressed; a binding raised from elsewhere means this tool's own.
    GameObject* pressed = engine::ui::selectedObject();
    Btn = pressed ? pressed : buttonOf(i);
    if (Btn) {
        // Locked at once, so that a second press cannot restart the bring-in.
        if (auto* b = Btn->getComponent<engine::Button>()) b->interactable = false;
        highlight(Btn.get(), true);
    }
    const Ref<GameObject>& tool = i == Shower_ ? Shower : i == Dryer_ ? Dryer : Sponge;
    // WaitAnim takes no argument and finds its tool here when the delay is over.
    obj = tool;
    if (!tool) {
        const char* field = i == Shower_ ? "Shower" : i == Dryer_ ? "Dryer" : "Sponge";
        engine().reportContentError(this, field, "not set: the treatment cannot start");
        return;
    }
    // The sponge grows from scale 0 where it stands; the other two slide along local x to their
    // working place.
    if (i == Sponge_)
        tw::scale(*tool, {1, 1, 0}, kBringIn);
    else
        tw::localMoveX(*tool, kWorkingX, kBringIn);
    // The delay must stay longer than the bring-in (0.7 s against 0.5 s): SpaDrag notes its home
    // when it starts, and a tool still sliding would get a home short of x 1.71.
    invoke("WaitAnim", kDraggableAfter);
}

void SpaObj::finished(Tool tool) {
    if (finished_[tool]) return;
    // Set before the event is raised, so a handler that asks isFinished() or calls back in already
    // sees the treatment as ended.
    finished_[tool] = true;
    (tool == Sponge_ ? OnSpongeDone : tool == Shower_ ? OnShowerDone : OnDryerDone).invoke();
}

void SpaObj::WaitAnim() {
    // The new component records the tool's home and drawing order as they are now.
    if (!obj->getComponent<SpaDrag>()) obj->addComponent<SpaDrag>();
}

SALON_REFLECT(SpaObj, r) {
    r.staticField("instance", &SpaObj::instance);
    r.field("Sponge", &SpaObj::Sponge);
    r.field("Shower", &SpaObj::Shower);
    r.field("Dryer", &SpaObj::Dryer);
    r.field("NextBtn", &SpaObj::NextBtn);
    r.field("Btn", &SpaObj::Btn);
    r.field("obj", &SpaObj::obj);
    r.field("All_Buttons", &SpaObj::All_Buttons);
    r.field("HairCol", &SpaObj::HairCol);
    r.field("ShampooBtn", &SpaObj::ShampooBtn);
    r.field("ShowerBtn", &SpaObj::ShowerBtn);
    r.field("DryerBtn", &SpaObj::DryerBtn);
    r.field("BubblePlace", &SpaObj::BubblePlace);
    r.field("WinkedOneEye", &SpaObj::WinkedOneEye);
    r.field("WinkedEye", &SpaObj::WinkedEye);
    r.field("Wet_Hair", &SpaObj::Wet_Hair);
    r.field("Foam_Hair", &SpaObj::Foam_Hair);
    r.field("WaterLayer", &SpaObj::WaterLayer);
    r.field("Long_Hair", &SpaObj::Long_Hair);
    r.field("Long_HairBack", &SpaObj::Long_HairBack);
    r.field("DryerSound", &SpaObj::DryerSound);
    r.field("ShowerSound", &SpaObj::ShowerSound);
    r.field("KissSound", &SpaObj::KissSound);
    r.field("OnSpongeDone", &SpaObj::OnSpongeDone);
    r.field("OnShowerDone", &SpaObj::OnShowerDone);
    r.field("OnDryerDone", &SpaObj::OnDryerDone);
    r.method("ToolClick", &SpaObj::ToolClick);
    // ToolClick schedules this method by its string, so the two spellings must agree.
    r.method("WaitAnim", &SpaObj::WaitAnim);
    r.order(-100); // its instance is there before the tools' and the hair area's starts
}

// ---- the tools ----------------------------------------------------------------------------

std::string SpaDrag::missingParts() const {
    // The object's name selects the behaviour throughout SpaDrag. A tool with some other name can
    // be picked up, but carry() does not move it.
    const std::string& name = gameObject().name();
    if ((name == "Shower" || name == "Dryer") && gameObject().childCount() == 0)
        return "a first child (its particle effect)";
    return {};
}

void SpaDrag::start() {
    ToolDrag::start();
    // The first carry() after this finds the tool still at Cpos and so does no treatment, although
    // moving starts out true.
    Cpos = transform().localPosition();
    moving = true;
}

void SpaDrag::particles(bool on) {
    if (gameObject().childCount() == 0) return;
    if (auto* p = gameObject().child(0).getComponent<engine::Particles>()) {
        if (on)
            p->play();
        else
            p->stop();
    }
}

void SpaDrag::onPress() {
    const std::string& name = gameObject().name();
    // The hair area is there only while the sponge is held, so a bare finger makes no foam.
    if (name == "Sponge") show(spa().HairCol, true);
    if (name == "Shower" || name == "Dryer") particles(true);
}

void SpaDrag::carry(const engine::PointerEvent& e) {
    const Vec3 p = e.world;
    const float dt = engine().time().deltaTime;
    // Whether the previous step moved the tool.
    const Vec3 here = transform().localPosition();
    moving = false;
    // This compares against the place at the last counted movement. Once the tool has caught up
    // with a resting finger the difference falls under the threshold and the treatment pauses.
    if ((Cpos - here).length() >= 0.00001f) {
        Cpos = here;
        moving = true;
    }
    const std::string& name = gameObject().name();
    if (name == "Sponge") {
        // Each step covers a share of the remaining gap: at 60 frames a second 15/60 = 0.25 of it.
        // The clamp makes a frame longer than 1/15 s land on the target instead of overshooting.
        const float k = std::clamp(kSpongeFollow * dt, 0.0f, 1.0f);
        transform().setLocalPosition(here + (p + offset - here) * k);
        return;
    }
    if (name != "Shower" && name != "Dryer") return;
    // The bounds apply to the target, not the tool, so a tool that starts outside them glides in
    // rather than snapping.
    x = std::clamp(p.x + offset.x, kMinX, kMaxX);
    y = std::clamp(p.y + offset.y, kMinY, kMaxY);
    const float k = std::clamp(kToolFollow * dt, 0.0f, 1.0f);
    const Vec3 now = here + (Vec3{x, y, 0} - here) * k;
    transform().setLocalPosition(now);
    // Within the carry bounds only a low y falls outside this box: the tool can be held at y 0.4,
    // but works only above 0.54.
    const bool inBox = now.x > kBoxMinX && now.x < kBoxMaxX && now.y > kBoxMinY && now.y < kBoxMaxY;
    if (!moving || !inBox || done_) return;
    if (name == "Shower")
        shower(spa(), dt);
    else
        dryer(spa(), dt);
}

void SpaDrag::shower(SpaObj& s, float dt) {
    show(s.WinkedEye, true);
    playUnlessPlaying(s.ShowerSound);
    if (s.BubblePlace) {
        // Every bubble there now, each once: detached, it is never handled again.
        std::vector<GameObject*> bubbles;
        // Collected first because setParent below changes the list of children being walked.
        for (auto& b : s.BubblePlace->children())
            bubbles.push_back(b.get());
        for (GameObject* b : bubbles) {
            tw::scale(*b, {0, 0, 0}, 0.3f).delay(1);
            b->setParent(nullptr, true);
        }
    }
    // Wet_Hair alone decides the end, so it has to be set: a missing layer reads as 0. From clear,
    // 0.35 a second takes about 2.9 s of movement, and the working step after the one that reaches
    // 1 calls showerDone.
    if (alphaOf(s.Wet_Hair) < 1) {
        addAlpha(s.Wet_Hair, kRise * dt);
        addAlpha(s.WaterLayer, kRise * dt);
        // The last quarter of the rise lasts about 0.7 s, while the foam at 3 a second needs only
        // a third of a second to go from 1 to 0. It ends near -1.1, which showerDone sets back to
        // 0.
        if (alphaOf(s.Wet_Hair) > kFadeFrom) addAlpha(s.Foam_Hair, -kFade * dt);
        return;
    }
    showerDone(s);
}

void SpaDrag::showerDone(SpaObj& s) {
    done_ = true;
    s.finished(SpaObj::Shower_);
    // This clears the held state, so onRelease will not run for this grab: the sound, eye and
    // particles have to be switched off below, and the tool shrinks where it is instead of jumping
    // home. The component goes only at the end of the frame, so the remaining lines may still use
    // it.
    OnEnableFalse();
    stop(s.ShowerSound);
    awardCoins(*this, "OnPointerDrag", SpaObj::kCoinsPerTreatment);
    setAlpha(s.Foam_Hair, 0);
    show(s.WinkedEye, false);
    particles(false);
    tw::scale(gameObject(), {0, 0, 0}, 0.15f);
    SpaObj::highlight(s.ShowerBtn.get(), false);
    if (s.DryerBtn) {
        if (auto* b = s.DryerBtn->getComponent<engine::Button>()) b->interactable = true;
        SpaObj::hop(*s.DryerBtn);
    }
    playRandomCompletion(*this, "OnPointerDrag");
}

// Mirrors shower(): Long_Hair carries the progress, and the two wet layers fade once it passes
// 0.75.
void SpaDrag::dryer(SpaObj& s, float dt) {
    show(s.WinkedEye, true);
    playUnlessPlaying(s.DryerSound);
    if (alphaOf(s.Long_Hair) < 1) {
        addAlpha(s.Long_Hair, kRise * dt);
        addAlpha(s.Long_HairBack, kRise * dt);
        if (alphaOf(s.Long_Hair) > kFadeFrom) {
            addAlpha(s.Wet_Hair, -kFade * dt);
            addAlpha(s.WaterLayer, -kFade * dt);
        }
        return;
    }
    dryerDone(s);
}

void SpaDrag::dryerDone(SpaObj& s) {
    done_ = true;
    s.finished(SpaObj::Dryer_);
    // As in showerDone, retiring the tool skips onRelease, so its clean-up is repeated here.
    OnEnableFalse();
    stop(s.DryerSound);
    show(s.WinkedEye, false);
    tw::scale(gameObject(), {0, 0, 0}, 0.15f);
    particles(false);
    SpaObj::highlight(s.DryerBtn.get(), false);
    show(s.WinkedOneEye, true);
    if (s.NextBtn)
        tw::scale(*s.NextBtn, {1, 1, 1}, 0.3f);
    else
        engine().reportContentError(this, "OnPointerDrag", "no NextBtn on SpaObj to show");
    if (s.KissSound) s.KissSound->play();
    awardCoins(*this, "OnPointerDrag", SpaObj::kCoinsPerTreatment);
}

void SpaDrag::onRelease() {
    jumpHome();
    SpaObj& s = spa();
    const std::string& name = gameObject().name();
    if (name == "Sponge") show(s.HairCol, false);
    if (name == "Shower" || name == "Dryer") {
        show(s.WinkedEye, false);
        particles(false);
        // Both sounds are stopped whichever tool it was, which saves telling them apart.
        stop(s.DryerSound);
        stop(s.ShowerSound);
    }
}

SALON_REFLECT_DERIVED(SpaDrag, ToolDrag, r) {
    r.field("Cpos", &SpaDrag::Cpos);
    r.field("moving", &SpaDrag::moving);
    r.field("x", &SpaDrag::x);
    r.field("y", &SpaDrag::y);
}

// ---- the sponge's foam --------------------------------------------------------------------

void FoamHairWork::start() {
    count = 0;
    onetime = true;
    if (!BubblePrefab)
        engine().reportContentError(this, "BubblePrefab", "not set: the sponge makes no bubbles");
    // A template missing from the start has just been reported, so bubble() stays silent; it
    // reports only one that disappears later.
    reportedNoTemplate_ = !BubblePrefab;
}

void FoamHairWork::bubble(Vec3 p) {
    if (!BubblePrefab) {
        if (!reportedNoTemplate_)
            engine().reportContentError(this, "BubblePrefab", "gone: the sponge makes no bubbles");
        // Without this flag the message would repeat on every frame the pointer is over the hair.
        reportedNoTemplate_ = true;
        return;
    }
    GameObject& copy = engine().instantiate(*BubblePrefab);
    copy.setActive(true);
    bubb = &copy;
    copy.transform().setPosition({p.x, p.y, -1});
    // The shower collects its bubbles from the children of BubblePlace, so this parenting is what
    // lets it wash them away.
    if (BubblePlace) copy.setParent(BubblePlace.get(), true);
    tw::scale(copy, {kBubbleScale, kBubbleScale, 0}, kBubbleGrow);
}

void FoamHairWork::onPointerOver(const engine::PointerEvent& e) {
    bubble(e.world);
    playUnlessPlaying(shampooSound);
    // Counted even when no bubble could be made, so a missing template does not block the level.
    // At 60 frames a second 90 counts take 1.5 s.
    count += 1;
    if (count >= kBubbles && onetime) spongeDone();
}

void FoamHairWork::spongeDone() {
    onetime = false;
    playRandomCompletion(*this, "OnPointerOver");
    if (SpaObj::instance) SpaObj::instance->finished(SpaObj::Sponge_);
    if (Sponge) {
        // With a drag present, retiring it removes the collider too; otherwise the collider is
        // removed directly.
        if (auto* drag = Sponge->getComponent<SpaDrag>())
            drag->OnEnableFalse();
        else if (auto* box = Sponge->getComponent<engine::BoxCollider>())
            engine::destroy(*box);
        tw::scale(*Sponge, {0, 0, 0}, 0.15f);
    } else {
        engine().reportContentError(this, "Sponge", "not set: the sponge stays in play");
    }
    if (SpongeBtn) SpaObj::highlight(&SpongeBtn->gameObject(), false);
    if (ShowerBtn) SpaObj::hop(ShowerBtn->gameObject());
    awardCoins(*this, "OnPointerOver", SpaObj::kCoinsPerTreatment);
    if (ShowerBtn) ShowerBtn->interactable = true;
    // The retired sponge gets no onRelease to hide the hair area, so the area switches itself off,
    // after everything else is done.
    gameObject().setActive(false);
}

SALON_REFLECT(FoamHairWork, r) {
    r.field("BubblePrefab", &FoamHairWork::BubblePrefab);
    r.field("BubblePlace", &FoamHairWork::BubblePlace);
    r.field("Sponge", &FoamHairWork::Sponge);
    r.field("count", &FoamHairWork::count);
    r.field("bubb", &FoamHairWork::bubb);
    r.field("ShowerBtn", &FoamHairWork::ShowerBtn);
    r.field("SpongeBtn", &FoamHairWork::SpongeBtn);
    r.field("shampooSound", &FoamHairWork::shampooSound);
    r.field("onetime", &FoamHairWork::onetime);
}

} // namespace game
