// The studio's brush, a tool of the drag-and-apply kit: it traces the hairstyle's guides
// through the GuidePoints beside it. It is drawn at order 7 while dragged and gets its order
// back on release, when it bounces home to (0, -3) in 1 s. Each finished guide makes the
// hairstyle react by the saved "HairNumber" and the guide's name (one table, brush.cpp) and
// plays the celebration; once the hairstyle is finished (`counter` 1) the brush's stage ends
// at the end of its next return home (once), and the studio's stages send it away and show
// the next stage's object (`shampo`, the brooch stage).
//
// Its start runs before the studio manager's: it registers `instance` and hides the four
// guides the manager may show first.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "game/stations/drag_tool.h"
#include "game/studio/guides.h"

namespace game {

class Brush : public stations::DragTool, public GuideTracer {
    SALON_COMPONENT(Brush)
public:
    static constexpr engine::Vec2 kHome{0, -3};
    static constexpr engine::Vec2 kAway{-5, -3};
    static constexpr int kHeldOrder = 7;

    static inline engine::Ref<Brush> Instance;
    static Brush* instance() { return Instance.get(); }

    engine::Vec3 screenPoint{0, 0, 0};      // its depth (0) is where the pointer meets the world
    engine::Ref<engine::GameObject> shampo; // shown when the hairstyle is finished
    int counter = 0;                        // 1 once the hairstyle is finished
    engine::Ref<engine::GameObject> Left, Right, Straight, Circular, LeftToRight2, LeftToRight3;
    std::vector<engine::Ref<engine::GameObject>> CircularHints;
    int counter2 = 0; // guide re-arms so far

    void start() override;
    void guideFinished(engine::GameObject& guide) override;

    void OnComplete(); // the return home ended: the stage ends once the hairstyle is finished
    void ArrowChild(engine::GameObject* guide); // re-arms a guide
    void circularArrows();                      // the side guides give way to the circular one

protected:
    void dragged(const engine::PointerEvent& e) override;
    void released(const engine::PointerEvent& e) override;
};

} // namespace game
