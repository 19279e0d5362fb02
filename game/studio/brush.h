// The studio's brush: it traces the hairstyle's guides. Each finished guide makes the
// hairstyle react by the saved "HairNumber" and the guide's name (one table, brush.cpp) and
// plays the celebration; once the hairstyle is finished (`counter` 1) the brush leaves at the
// end of its next return home and the next stage's object (`shampo`, the brooch stage) shows.
//
// Its start runs before the studio manager's: it registers `instance` and hides the four
// guides the manager may show first.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"

namespace game {

class Brush : public engine::Component {
    SALON_COMPONENT(Brush)
public:
    static inline engine::Ref<Brush> Instance;
    static Brush* instance() { return Instance.get(); }

    engine::Vec3 screenPoint{0, 0, 0}; // its depth (0) is where the pointer meets the world
    engine::Vec3 offset{0, 0, 0};      // brush position minus pointer, taken on the press
    int _oldSortingOrder = 0;
    engine::Ref<engine::GameObject> shampo; // shown when the hairstyle is finished
    int counter = 0;                        // 1 once the hairstyle is finished
    engine::Ref<engine::GameObject> Left, Right, Straight, Circular, LeftToRight2, LeftToRight3;
    std::vector<engine::Ref<engine::GameObject>> CircularHints;
    int childNumber = 0; // 1 + the index of the point passed last
    int counter2 = 0;    // guide re-arms so far

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

    void OnComplete();
    void ArrowChild(engine::GameObject* guide); // re-arms a guide
    void circularArrows();                      // the side guides give way to the circular one
};

} // namespace game
