// The level tools' three event hooks: raised on the main thread at the end of the press, drag
// and release handlers, with handlers added and removed from other threads meanwhile (run
// under ThreadSanitizer with the "threads" label).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/signal.h"
#include "game/levels/hair_cutting.h"
#include "levels/support/levels_support.h"

using namespace levelstest;

namespace {

TEST(Signal, HandlersComeAndGoFromTwoThreadsWhileTheMainThreadRaises) {
    engine::Signal signal;
    std::atomic<int> calls{0};
    std::atomic<bool> go{false};
    const int kRounds = 1000;
    std::atomic<int> kept{0};
    auto subscribe = [&] {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            const auto id = signal.add([&] { calls.fetch_add(1); });
            if (i % 2 == 0) {
                EXPECT_TRUE(signal.remove(id));
                EXPECT_FALSE(signal.remove(id)) << "removed once";
            } else {
                kept.fetch_add(1);
            }
        }
    };
    std::thread first(subscribe), second(subscribe);
    go = true;
    int raises = 0;
    while (kept.load() < kRounds) {
        signal.raise();
        ++raises;
    }
    first.join();
    second.join();
    EXPECT_GT(raises, 0);
    // Every handler kept is there once: one raise calls each exactly once.
    const int before = calls.load();
    signal.raise();
    EXPECT_EQ(calls.load() - before, kRounds);
    EXPECT_FALSE(signal.empty());
}

TEST(Signal, AHandlerMayChangeAndRaiseItsOwnSignal) {
    engine::Signal signal;
    int calls = 0, inner = 0;
    engine::Signal::Id self = 0;
    self = signal.add([&] {
        ++calls;
        if (calls > 1) return;
        signal.remove(self);
        signal.add([&] { ++inner; });
        signal.raise(); // the new snapshot, while the outer one is still being walked
    });
    signal.raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(inner, 1);
    signal.raise();
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(calls, 1) << "removed";
}

class ToolEventsTest : public LevelsTest {};

TEST_F(ToolEventsTest, PressDragAndReleaseRaiseTheirEventsOnTheMainThread) {
    open("5.HairCutting", cuttingScene());
    auto& drag = comp<game::HairCuttingDrag>("Straight");
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> down{0}, move{0}, up{0};
    std::atomic<bool> offMain{false};
    auto count = [&](std::atomic<int>& n) {
        return [&n, &offMain, mainThread] {
            if (std::this_thread::get_id() != mainThread) offMain = true;
            n.fetch_add(1);
        };
    };
    // Subscribed from two other threads, as code outside the frame may.
    std::thread a([&] {
        drag.ActionDownEvent.add(count(down));
        drag.ActionUpEvent.add(count(up));
    });
    std::thread b([&] { drag.ActionMoveEvent.add(count(move)); });
    a.join();
    b.join();
    const engine::Vec2 home = toolHome("Straight");
    carry(home, {home.x - 1, home.y + 0.5f}, 5);
    EXPECT_EQ(down.load(), 1);
    EXPECT_EQ(move.load(), 5);
    EXPECT_EQ(up.load(), 1);
    EXPECT_FALSE(offMain.load());
}

} // namespace
