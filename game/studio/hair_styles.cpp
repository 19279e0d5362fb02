/*
 * Changes the hair of the shown hairstyle when its methods are called. Hairstyle 1 swaps whole
 * objects; the others switch on pieces one by one and can replace the base picture or keep only
 * the last piece. Each component stores itself in its own class's Instance at start. circularHair
 * and keepFinishedLook also set the brush's counter to 1, which lets the brush's stage end, so
 * they need a Brush in the scene.
 */
#include "game/studio/hair_styles.h"

#include "game/studio/brush.h"
#include "game/studio/studio_calls.h"

namespace game {

using engine::GameObject;
using studio::need;
using studio::step;

namespace {

Brush& brush() {
    Brush* b = Brush::instance();
    if (!b) engine::contentError("no Brush in the scene");
    return *b;
}

// Hides one object, then shows the other, each in a step of its own. The two names serve only the
// report when a reference is not set.
void swap(engine::Component& self, const char* m, engine::Ref<GameObject>& off, const char* offName,
          engine::Ref<GameObject>& on, const char* onName) {
    step(self, m, [&] { need(off, offName).setActive(false); });
    step(self, m, [&] { need(on, onName).setActive(true); });
}

} // namespace

// ---- Hair1 ---------------------------------------------------------------------------------

void Hair1::start() { Instance = this; }

void Hair1::StraightArrow() {
    const char* m = "StraightArrow";
    swap(*this, m, SHair1, "SHair1", SHair2, "SHair2");
    swap(*this, m, StraightArrowAnim, "StraightArrowAnim", CircularArrowAnim, "CircularArrowAnim");
    // The guides themselves belong to the brush; the two objects swapped just above are only this
    // hairstyle's hints for them.
    step(*this, m, [&] { need(brush().Straight, "the brush's Straight").setActive(false); });
    step(*this, m, [&] { need(brush().Circular, "the brush's Circular").setActive(true); });
}

void Hair1::circularHair() {
    swap(*this, "circularHair", Hair2, "Hair2", Hair3, "Hair3");
    brush().counter = 1;
}

SALON_REFLECT(Hair1, r) {
    r.staticField("Instance", &Hair1::Instance);
    r.field("Hair2", &Hair1::Hair2);
    r.field("Hair3", &Hair1::Hair3);
    r.field("SHair1", &Hair1::SHair1);
    r.field("SHair2", &Hair1::SHair2);
    r.field("StraightArrowAnim", &Hair1::StraightArrowAnim);
    r.field("CircularArrowAnim", &Hair1::CircularArrowAnim);
    r.method("StraightArrow", &Hair1::StraightArrow);
    r.method("circularHair", &Hair1::circularHair);
    r.order(10); // after MakingManager has shown the saved hairstyle and hidden the others
}

// ---- pieces (Hair2 to Hair4) ---------------------------------------------------------------

void HairPieces::Left1() {
    if (hairCounter >= static_cast<int>(Style2Hair.size()))
        engine::contentError("no piece left to show: Style2Hair has " +
                             std::to_string(Style2Hair.size()) + " and all are shown");
    // The counter moves on before the entry is checked, so an unset entry still uses up its turn.
    // With 3 pieces and hairCounter 2, this shows entry 2 and leaves 3, and the next call stops at
    // the check above.
    const int index = hairCounter++;
    need(Style2Hair[static_cast<size_t>(index)], "Style2Hair entry").setActive(true);
}

void HairPieces::keepFinishedLook() {
    const char* m = "DisActiveHairs";
    if (Style2Hair.empty()) engine::contentError("Style2Hair is empty");
    // The loop hides the last piece too, so it has to be switched on again afterwards. Unset
    // entries are skipped here, but the last one must be set.
    for (auto& piece : Style2Hair)
        if (piece) piece->setActive(false);
    GameObject& last = need(Style2Hair.back(), "the last Style2Hair piece");
    last.setActive(true);
    step(*this, m, [&] {
        GameObject* parent = last.parent();
        if (!parent || parent->childCount() == 0)
            engine::contentError("the last Style2Hair piece has no parent holding the base hair");
        parent->child(0).setActive(false);
    });
    brush().counter = 1;
}

// Finds the base hair through the last piece's parent, so that entry must be set even if no piece
// is shown yet. Only the picture changes: the pieces, hairCounter and the brush's counter stay as
// they are.
void HairPieces::cutBase(const engine::SpriteAsset& picture) {
    if (Style2Hair.empty()) engine::contentError("Style2Hair is empty");
    GameObject* parent = need(Style2Hair.back(), "the last Style2Hair piece").parent();
    if (!parent || parent->childCount() == 0)
        engine::contentError("the last Style2Hair piece has no parent holding the base hair");
    studio::setPicture(parent->child(0), picture);
}

SALON_REFLECT(HairPieces, r) {
    r.field("Style2Hair", &HairPieces::Style2Hair);
    r.field("hairCounter", &HairPieces::hairCounter);
    r.method("Left1", &HairPieces::Left1);
    r.order(10);
}

void Hair2::start() { Instance = this; }
void Hair3::start() { Instance = this; }
void Hair4::start() { Instance = this; }

SALON_REFLECT_DERIVED(Hair2, HairPieces, r) {
    r.staticField("Instance", &Hair2::Instance);
    r.method("DisActiveHairs", &Hair2::DisActiveHairs);
}

SALON_REFLECT_DERIVED(Hair3, HairPieces, r) {
    r.staticField("Instance", &Hair3::Instance);
    r.field("AfterScessorSprite", &Hair3::AfterScessorSprite);
    r.method("AfterScessor", &Hair3::AfterScessor);
}

SALON_REFLECT_DERIVED(Hair4, HairPieces, r) {
    r.staticField("Instance", &Hair4::Instance);
    r.field("AfterScessorSprite", &Hair4::AfterScessorSprite);
    r.method("DisActiveHairs", &Hair4::DisActiveHairs);
    r.method("AfterScessor", &Hair4::AfterScessor);
}

} // namespace game
