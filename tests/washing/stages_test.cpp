// The nine stages of the washing scene, played by drags over the targets.
#include <gtest/gtest.h>

#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui.h"
#include "game/washing/target_counters.h"
#include "game/washing/wash_tools.h"
#include "washing/support/washing_support.h"

using namespace washtest;
using engine::Vec2;

namespace {

class Stages : public WashingTest {};

TEST_F(Stages, TheSceneLoadsWithoutContentErrors) {
    Options o;
    o.ads = true;
    load(o);
    frames(5);
    EXPECT_EQ(contentErrors(), std::vector<std::string>{});
}

TEST_F(Stages, OilStageEndsOnlyAtTheNeededCountAndHandsOverToTheShampoo) {
    Options o;
    o.character = 3; // 40 oil spots
    load(o);
    sweepAndReturn("Dropper", TargetList::OilMask, 0, 39);
    EXPECT_EQ(game::OilBottle::instance()->maskCounter, 39);
    EXPECT_NE(object("Dropper").getComponent<game::Drag>(), nullptr);
    EXPECT_EQ(object("Dropper").transform().position().xy(), (Vec2{0, -2.2f}));
    sweepAndReturn("Dropper", TargetList::OilMask, 39, 40);
    EXPECT_EQ(game::OilBottle::instance()->maskCounter, 40);
    EXPECT_EQ(object("Dropper").getComponent<game::Drag>(), nullptr);
    EXPECT_EQ(contentErrors(), std::vector<std::string>{});
}

} // namespace
