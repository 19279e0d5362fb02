// The studio's hairstyle components, one on each hairstyle object: what a traced guide
// changes in the hair. Only the shown hairstyle registers itself: each registers at its start,
// which runs after the studio manager has shown the saved hairstyle and hidden the others.
#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace game {

// Hairstyle 1: straightened, then curled.
class Hair1 : public engine::Component {
    SALON_COMPONENT(Hair1)
public:
    static inline engine::Ref<Hair1> Instance;
    static Hair1* instance() { return Instance.get(); }
    engine::Ref<engine::GameObject> Hair2, Hair3;   // before and after curling
    engine::Ref<engine::GameObject> SHair1, SHair2; // before and after straightening
    engine::Ref<engine::GameObject> StraightArrowAnim, CircularArrowAnim; // the guides' hints

    void start() override;
    void StraightArrow();
    void circularHair();
};

// Hairstyles 2 to 4: one piece of `Style2Hair` shows per traced guide. The pieces share a
// parent whose child 0 is the base hair picture; the last piece is the finished look.
class HairPieces : public engine::Component {
    SALON_COMPONENT(HairPieces)
public:
    std::vector<engine::Ref<engine::GameObject>> Style2Hair;
    int hairCounter = 0; // pieces shown so far

    void Left1(); // shows the next piece; with none left, logs and shows nothing

protected:
    // Every piece hidden but the last, the base hidden, and the brush's hairstyle finished.
    void keepFinishedLook();
    // The base hair takes its cut picture.
    void cutBase(const engine::SpriteAsset& picture);
};

class Hair2 : public HairPieces {
    SALON_COMPONENT(Hair2)
public:
    static inline engine::Ref<Hair2> Instance;
    static Hair2* instance() { return Instance.get(); }
    void start() override;
    void DisActiveHairs() { keepFinishedLook(); }
};

class Hair3 : public HairPieces {
    SALON_COMPONENT(Hair3)
public:
    static inline engine::Ref<Hair3> Instance;
    static Hair3* instance() { return Instance.get(); }
    engine::SpriteAsset AfterScessorSprite;
    void start() override;
    void AfterScessor() { cutBase(AfterScessorSprite); }
};

class Hair4 : public HairPieces {
    SALON_COMPONENT(Hair4)
public:
    static inline engine::Ref<Hair4> Instance;
    static Hair4* instance() { return Instance.get(); }
    engine::SpriteAsset AfterScessorSprite;
    void start() override;
    void DisActiveHairs() { keepFinishedLook(); }
    void AfterScessor() { cutBase(AfterScessorSprite); }
};

} // namespace game
