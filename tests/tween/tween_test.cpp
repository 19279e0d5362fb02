// Tween forms, loops, time, callbacks, lifetime and bad input, driven frame by frame.
#include <gtest/gtest.h>

#include <cmath>

#include "tween/support/fixture.h"

using namespace tweentest;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::tween::Ease;
using engine::tween::Loop;
namespace tween = engine::tween;

namespace {

// Compares component by component, so a failure tells which axis is off. The default tolerance
// absorbs the rounding that builds up over many steps of a sixtieth of a second; where a test
// wants the exact end value it uses EXPECT_EQ instead.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// ---- forms -------------------------------------------------------------------------------

TEST_F(TweenTest, ToFormMovesFromThePresentValueAndKeepsTheUntouchedAxis) {
    GameObject& o = make("Tool");
    o.transform().setLocalPosition({2, 0, 5});
    // Halfway in time is halfway in space with a linear ease: x goes from 2 to 0 and stands at 1,
    // y goes from 0 to -2.2 and stands at -1.1. The z of 5 is no part of the tween and must come
    // through unchanged.
    tween::moveXY(o, {0, -2.2f}, 1.0f).ease(Ease::Linear);
    seconds(0.5f);
    expectNear(o.transform().position(), {1, -1.1f, 5});
    seconds(0.5f);
    EXPECT_EQ(o.transform().position(), Vec3(0, -2.2f, 5)) << "the end value, exactly";
    // The finished tween no longer counts as running, with no kill needed.
    EXPECT_EQ(running(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadratic) {
    GameObject& o = make("Panel");
    // No ease is set here. Out-quadratic gives 1 - (1 - 0.5)^2 = 0.75 at half time, so the scale
    // is 1 + 2 * 0.75 = 2.5; a linear default would give 2.
    tween::scaleXY(o, {3, 3}, 1.0f); // from scale 1
    seconds(0.5f);
    EXPECT_NEAR(o.transform().localScale().x, 1 + 2 * 0.75f, 1e-4);
    EXPECT_EQ(o.transform().localScale().z, 1) << "z keeps its scale";
}

TEST_F(TweenTest, FromFormJumpsToTheEndAndAnimatesBack) {
    GameObject& o = make("Panel");
    o.transform().setLocalScale({0, 0, 1});
    // With from() the given {2, 2} is where the motion begins, and the scale the object has now,
    // 0, is where it ends.
    tween::scaleXY(o, {2, 2}, 1.0f).ease(Ease::Linear).from();
    frames(1);
    EXPECT_NEAR(o.transform().localScale().x, 2 - 2 * kFrame, 1e-4);
    seconds(0.5f);
    EXPECT_NEAR(o.transform().localScale().x, 2 - 2 * (0.5f + kFrame), 1e-3);
    // This makes 61 frames for a tween of 60. The surplus frame must not carry the scale past its
    // end.
    seconds(0.5f);
    EXPECT_EQ(o.transform().localScale(), Vec3(0, 0, 1));
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    GameObject& o = make("Grower");
    o.transform().setLocalPosition({1, 2, 0});
    // The end is 1 + 0.5 = 1.5 and not 0.5. The default ease does not matter, as just the end
    // value is checked.
    tween::localMoveX(o, 0.5f, 0.25f).relative();
    seconds(0.25f);
    EXPECT_EQ(o.transform().localPosition(), Vec3(1.5f, 2, 0));
}

TEST_F(TweenTest, OneAxisTweensShareAnObject) {
    GameObject& o = make("Both");
    // Both tweens write to the same position, so each has to leave the other's axis as it finds
    // it. At 0.5 s x is at 4 * 0.5 = 2 while y has arrived at -4, and y must hold there while x
    // runs on.
    tween::localMoveX(o, 4, 1.0f).ease(Ease::Linear);
    tween::localMoveY(o, -4, 0.5f).ease(Ease::Linear);
    seconds(0.5f);
    expectNear(o.transform().localPosition(), {2, -4, 0});
    seconds(0.5f);
    expectNear(o.transform().localPosition(), {4, -4, 0});
}

TEST_F(TweenTest, WorldMoveUnderAMovingParentStillReachesTheWorldPoint) {
    GameObject& parent = make("Parent");
    GameObject& child = make("Child", &parent);
    child.transform().setLocalPosition({1, 1, 0});
    // The parent drifts meanwhile; its tween is older, so every frame moves it first and the
    // child's world move then aims from where the parent is now.
    tween::localMoveX(parent, 3, 1.0f);
    tween::moveXY(child, {5, 5}, 1.0f);
    seconds(1.0f);
    expectNear(child.transform().position(), {5, 5, 0});
    // The parent ends at x = 3, so world 5 is local 5 - 3 = 2. A local end worked out once at the
    // start, with the parent still at 0, would leave the child at world x = 8.
    expectNear(child.transform().localPosition(), {2, 5, 0});
}

TEST_F(TweenTest, LocalMoveIsRelativeToTheParent) {
    GameObject& parent = make("Parent");
    parent.transform().setLocalPosition({10, 0, 0});
    GameObject& child = make("Child", &parent);
    // The end is a point in the parent's space, so world x becomes 10 + 1 = 11.
    tween::localMoveXY(child, {1, 2}, 0.5f);
    seconds(0.5f);
    expectNear(child.transform().position(), {11, 2, 0});
}

// ---- loops -------------------------------------------------------------------------------

TEST_F(TweenTest, LoopsRestartOrYoyoPassByPass) {
    struct Case {
        Loop type;
        int passes;
        float midOfPass[3]; // x halfway through passes 1..3
        float final;
    } cases[] = {
        {Loop::Restart, 3, {5, 5, 5}, 10},
        {Loop::Yoyo, 3, {5, 5, 5}, 10},
        {Loop::Yoyo, 2, {5, 5, 0}, 0},
    };
    // Every case is stepped through three passes, also the one that has two. Its third pass checks
    // nothing on the way, but shows that the object still rests at its final value a second after
    // the tween is over.
    for (const auto& c : cases) {
        GameObject& o = make("Looper");
        tween::localMoveX(o, 10, 1.0f).ease(Ease::Linear).loops(c.passes, c.type);
        for (int pass = 0; pass < 3; ++pass) {
            seconds(0.5f);
            if (pass < c.passes) {
                EXPECT_NEAR(o.transform().localPosition().x, c.midOfPass[pass], 1e-3)
                    << "pass " << pass + 1;
            }
            seconds(0.25f);
            // Three quarters through: restart heads up, the yoyo's way back heads down.
            if (pass < c.passes) {
                // Passes count from 0 here, so an odd index is a way back. Three quarters through
                // it, x is 10 - 7.5 = 2.5, where a way up has 7.5. The check at half time cannot
                // tell the two apart, since both stand at 5.
                const bool back = c.type == Loop::Yoyo && pass % 2 == 1;
                EXPECT_NEAR(o.transform().localPosition().x, back ? 2.5f : 7.5f, 1e-3)
                    << "pass " << pass + 1;
            }
            seconds(0.25f);
        }
        // An odd number of yoyo passes ends at 10 and an even number ends back at 0.
        EXPECT_EQ(o.transform().localPosition().x, c.final);
        EXPECT_FALSE(tween::isPlaying(o));
        // destroy() takes effect at the end of a frame, so one frame is stepped before the next
        // case makes its own "Looper".
        engine::destroy(o);
        frames(1);
    }
}

TEST_F(TweenTest, EndlessLoopsStillRunAfterManySeconds) {
    GameObject& bob = make("Bob");
    GameObject& spin = make("Spin");
    // Bob moves 209 / 90 = 2.3 units a frame and spin turns 3 degrees a frame. The tolerances of
    // 0.5 below are smaller than one such step, so time lost at the loop ends would show up after
    // hundreds of passes.
    tween::localMoveY(bob, 209, 1.5f).ease(Ease::Linear).loops(-1, Loop::Yoyo);
    tween::rotateZ(spin, 360, 2.0f).ease(Ease::Linear).loops(-1);
    seconds(602.25f); // 401.5 yoyo passes: half way on a way back
    EXPECT_TRUE(tween::isPlaying(bob));
    EXPECT_TRUE(tween::isPlaying(spin));
    // 401 whole passes are done and an even number would end at 0, so this is a way down from 209:
    // half of it is 104.5.
    EXPECT_NEAR(bob.transform().localPosition().y, 104.5f, 0.5f);
    // The remaining 0.125 of a turn is 45 degrees. A restart begins each turn at 0 again, so the
    // angle does not grow with the number of turns.
    EXPECT_NEAR(spin.transform().localEulerAngles().z, 45, 0.5f); // 301.125 turns
    const float y = bob.transform().localPosition().y;
    frames(1);
    EXPECT_LT(bob.transform().localPosition().y, y) << "still moving, on its way back";
}

// ---- time --------------------------------------------------------------------------------

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenItEnds) {
    GameObject& o = make("Late");
    tween::localMoveX(o, 10, 1.0f).ease(Ease::Linear).delay(0.5f);
    seconds(0.25f);
    o.transform().setLocalPosition({4, 0, 0}); // moved by someone during the delay
    seconds(0.25f);
    EXPECT_NEAR(o.transform().localPosition().x, 4, 1e-4) << "nothing moves during the delay";
    // The start is 4, read as the delay ended: 4 + 6 * 0.5 = 7. A start taken when the tween was
    // made would give 5.
    seconds(0.5f);
    EXPECT_NEAR(o.transform().localPosition().x, 7, 1e-3);
    seconds(0.5f);
    EXPECT_EQ(o.transform().localPosition().x, 10);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheTimeScaleIsZero) {
    GameObject& a = make("Unscaled");
    GameObject& b = make("Scaled");
    tween::localMoveX(a, 1, 1.0f).ease(Ease::Linear).unscaled();
    tween::localMoveX(b, 1, 1.0f).ease(Ease::Linear);
    // seconds() goes on stepping the engine by the same sixtieths; the time scale acts inside it.
    // So the first half second moves the unscaled tween alone.
    eng().time().timeScale = 0;
    seconds(0.5f);
    EXPECT_NEAR(a.transform().localPosition().x, 0.5f, 1e-3);
    EXPECT_EQ(b.transform().localPosition().x, 0);
    // At double speed 0.25 s counts as 0.5 s for the scaled tween, which goes from 0 to 0.5, while
    // the unscaled one adds just 0.25 and reaches 0.75.
    eng().time().timeScale = 2;
    seconds(0.25f);
    EXPECT_NEAR(a.transform().localPosition().x, 0.75f, 1e-3);
    EXPECT_NEAR(b.transform().localPosition().x, 0.5f, 1e-3);
}

TEST_F(TweenTest, TweensAdvanceAfterUpdateAndBeforeLateUpdate) {
    GameObject& o = make("Ordered");
    auto& probe = o.addComponent<TweenFrameProbe>();
    frames(1); // the probe starts
    probe.inUpdate.clear();
    probe.inLate.clear();
    // A frame runs update, then the tweens, then late update. In the first frame update still
    // reads 0 and late update reads 1/60; in the second, update reads the 1/60 left from the frame
    // before.
    tween::localMoveX(o, 1, 1.0f).ease(Ease::Linear);
    frames(2);
    // Asserted first, because the lines below index into the recorded values.
    ASSERT_EQ(probe.inLate.size(), 2u);
    EXPECT_EQ(probe.inUpdate[0], 0);
    EXPECT_NEAR(probe.inLate[0], kFrame, 1e-5) << "late update sees this frame's value";
    EXPECT_NEAR(probe.inUpdate[1], kFrame, 1e-5) << "update sees the previous frame's";
}

// ---- rotation ----------------------------------------------------------------------------

TEST_F(TweenTest, RotationsTurnLiterallyOrTheShortestWay) {
    struct Case {
        float from, to;
        bool shortest;
        float half, end;
    } cases[] = {
        {0, 360, false, 180, 360}, // a full spin
        {350, 10, false, 180, 10}, // the long way back through 180
        {350, 10, true, 360, 370}, // shortest: 20 degrees forward through 0
        {10, 350, true, 0, -10},   // and backwards
        {0, 128, true, 64, 128},
    };
    for (const auto& c : cases) {
        GameObject& o = make("Rot");
        o.transform().setLocalEulerAngles({0, 0, c.from});
        // Angles are read back as the tween wrote them, without wrapping into 0..360. The shortest
        // way from 350 to 10 adds 20 and ends at 370; from 10 to 350 it takes away 20 and ends at
        // -10. From 0 to 128 is less than half a turn, so asking for the shortest way changes
        // nothing.
        tween::rotateZ(o, c.to, 1.0f).ease(Ease::Linear).shortest(c.shortest);
        seconds(0.5f);
        EXPECT_NEAR(o.transform().localEulerAngles().z, c.half, 1e-2) << c.from << "->" << c.to;
        seconds(0.5f);
        EXPECT_NEAR(o.transform().localEulerAngles().z, c.end, 1e-4) << c.from << "->" << c.to;
    }
}

TEST_F(TweenTest, EulerRotationTurnsEveryAxis) {
    GameObject& o = make("Rot");
    // Each angle runs by itself from 0 to its own end, so half time gives half of all three.
    // Blending between two orientations would in general read back as other angles.
    tween::rotate(o, {90, 45, -30}, 1.0f).ease(Ease::Linear);
    seconds(0.5f);
    expectNear(o.transform().localEulerAngles(), {45, 22.5f, -15}, 1e-2f);
}

// ---- jump and shake ----------------------------------------------------------------------

TEST_F(TweenTest, JumpPeaksAtItsPowerAndLandsOnTheEnd) {
    GameObject& o = make("Scissor");
    o.transform().setLocalPosition({0, 0, 0});
    // The arc adds 4t(1 - t) times the power to the straight way: 0.75 at a quarter of the time
    // and 1 at half. Meanwhile x moves on evenly, 0.5 and then 1.
    tween::localJump(o, {2, 0, 0}, 1, 1, 1.0f).ease(Ease::Linear);
    seconds(0.25f);
    expectNear(o.transform().localPosition(), {0.5f, 0.75f, 0}, 1e-3f);
    seconds(0.25f);
    expectNear(o.transform().localPosition(), {1, 1, 0}, 1e-3f);
    seconds(0.5f);
    EXPECT_EQ(o.transform().localPosition(), Vec3(2, 0, 0));
}

TEST_F(TweenTest, JumpCountMakesThatManyArcsAndSnappingRounds) {
    GameObject& o = make("Hopper");
    o.transform().setLocalPosition({0, 1, 0});
    // Two arcs share the second, so they peak at 0.25 s and 0.75 s and touch the straight way
    // between them. That way climbs from 1 to 3, which gives 1.5 + 2 = 3.5, then 2, then 2.5 + 2 =
    // 4.5.
    tween::jump(o, {0, 3, 0}, 2, 2, 1.0f).ease(Ease::Linear);
    seconds(0.25f); // peak of the first arc: the way rises by 0.5, the arc adds 2
    EXPECT_NEAR(o.transform().position().y, 3.5f, 1e-3);
    seconds(0.25f); // between the arcs
    EXPECT_NEAR(o.transform().position().y, 2, 1e-3);
    seconds(0.25f);
    EXPECT_NEAR(o.transform().position().y, 4.5f, 1e-3);
    seconds(0.25f);
    EXPECT_EQ(o.transform().position().y, 3);

    GameObject& s = make("Snapped");
    tween::localJump(s, {3, 0, 0}, 1, 1, 1.0f).ease(Ease::Linear).snapping();
    // Looks at the position after each of the 60 frames, because rounding the end value alone
    // would pass a single check at the end.
    for (int i = 0; i < 60; ++i) {
        frames(1);
        const Vec3 p = s.transform().localPosition();
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
    }
}

class Shake : public TweenTest {
protected:
    // The splash's letter shake, as offsets from the start, frame by frame.
    std::vector<Vec3> run(uint64_t seed, bool fadeOut, int framesToRun = 24) {
        // Seeding just before the tween is made lets the path depend on the seed, whatever earlier
        // runs have drawn from the engine's generator. With the default 24 frames, exactly 0.4 s,
        // the shake is over before a following run seeds again.
        eng().random().setSeed(seed);
        GameObject& o = make("Letter");
        // The start lies away from the origin, so a shake that ignored it would show up as large
        // offsets. Subtracting it also makes the paths of different objects comparable.
        const Vec3 start{3, 4, 1};
        o.transform().setLocalPosition(start);
        tween::shake(o, 0.4f, 1, 10, 70, false, fadeOut).ease(Ease::Linear);
        std::vector<Vec3> path;
        for (int i = 0; i < framesToRun; ++i) {
            frames(1);
            path.push_back(o.transform().localPosition() - start);
        }
        return path;
    }
};

TEST_F(Shake, StaysWithinStrengthAndFadesBackToTheStart) {
    auto path = run(5, true);
    float farthest = 0;
    for (auto& d : path) {
        // The limit applies to the length of the offset in the plane, not to x and y separately,
        // with a little room for rounding.
        EXPECT_LE(std::hypot(d.x, d.y), 1.0f + 1e-4f);
        EXPECT_EQ(d.z, 0) << "a shake stays in its plane";
        farthest = std::max(farthest, std::hypot(d.x, d.y));
    }
    // Without a lower limit, a shake that never moved would pass the checks above.
    EXPECT_GT(farthest, 0.3f) << "it does shake";
    EXPECT_EQ(path.back(), Vec3(0, 0, 0)) << "it ends exactly where it began";
    // Fading: the last tenth swings less than the first.
    float early = 0, late = 0;
    // Six frames are 0.1 s, a quarter of the shake. The largest swing of a stretch is compared,
    // since one frame alone may lie close to the start by chance.
    for (size_t i = 0; i < 6; ++i)
        early = std::max(early, std::hypot(path[i].x, path[i].y));
    for (size_t i = 18; i < 24; ++i)
        late = std::max(late, std::hypot(path[i].x, path[i].y));
    EXPECT_LT(late, early);
}

TEST_F(Shake, SameSeedSamePathOtherSeedOtherPath) {
    // The fade is off, so the swings keep their full size to the end. The repeated seed must give
    // the same 24 offsets on another object, and seed 6 must not.
    auto a = run(5, false);
    auto b = run(5, false);
    auto c = run(6, false);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(TweenTest, EndlessYoyoShakeKeepsShaking) {
    GameObject& o = make("Zund");
    // The object starts at the origin, so its position is the shake's offset. 30.1 s is 75.25
    // passes, which puts the reading inside a pass; offsets that added up from pass to pass would
    // soon leave the strength of 1.
    tween::shake(o, 0.4f, 1, 10, 70).ease(Ease::Linear).loops(-1, Loop::Yoyo);
    seconds(30.1f);
    EXPECT_TRUE(tween::isPlaying(o));
    EXPECT_LE(o.transform().localPosition().length(), 1.0f + 1e-4f);
}

// ---- callbacks ---------------------------------------------------------------------------

TEST_F(TweenTest, CallbacksRunOnceInTheFinalFrameAfterTheFinalValue) {
    GameObject& o = make("Shampoo");
    auto& receiver = o.addComponent<TweenReceiver>();
    int calls = 0;
    Vec3 seen;
    long long seenFrame = -1;
    // One callback is named and found on a component of the object, the other is a function. Both
    // tweens last 60 frames, whatever their ease, so they end in the same frame.
    tween::moveXY(o, {0, -2.2f}, 1.0f).ease(Ease::OutBounce).onComplete("OnComplete");
    tween::localMoveX(o, 0, 1.0f).onComplete([&] {
        ++calls;
        seen = o.transform().localPosition();
        seenFrame = eng().time().frame;
    });
    const long long startFrame = eng().time().frame;
    // Runs 180 frames, well past the end, so that a callback repeated in later frames would raise
    // the counts above 1.
    seconds(3);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(receiver.seenFrame, startFrame + 60);
    EXPECT_EQ(seenFrame, startFrame + 60);
    EXPECT_EQ(receiver.seenPosition, Vec3(0, -2.2f, 0));
    EXPECT_EQ(seen, Vec3(0, -2.2f, 0)) << "both tweens of the frame applied before callbacks";
}

TEST_F(TweenTest, EveryReturnThatRunsToItsEndCallsBack) {
    GameObject& o = make("Tool");
    auto& receiver = o.addComponent<TweenReceiver>();
    tween::moveXY(o, {0, -2.2f}, 1.0f).onComplete("OnComplete");
    seconds(0.5f);
    o.transform().setLocalPosition({3, 3, 0}); // grabbed and released again
    // The new tween does not replace the first, which still runs for half a second beside it. The
    // first calls back at 1 s and the second at 1.5 s, which makes two.
    tween::moveXY(o, {0, -2.2f}, 1.0f).onComplete("OnComplete");
    seconds(1.5f);
    EXPECT_EQ(receiver.calls, 2);
}

TEST_F(TweenTest, MissingMethodIsAContentErrorLoggedOnce) {
    GameObject& o = make("Plain");
    // Both tweens ask for the same absent method on the same object but end at different times;
    // the second failure must stay silent. The bad name does not hold up the motion either, as x
    // still arrives at 2.
    tween::localMoveX(o, 1, 0.1f).onComplete("NoSuchMethod");
    tween::localMoveX(o, 2, 0.2f).onComplete("NoSuchMethod");
    seconds(0.5f);
    auto errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Plain"), std::string::npos);
    EXPECT_NE(errors[0].find("NoSuchMethod"), std::string::npos);
    EXPECT_EQ(o.transform().localPosition().x, 2);
}

TEST_F(TweenTest, ACallbackMayStartTheNextTween) {
    GameObject& o = make("Grower");
    int done = 0;
    // The next tween is made from inside a callback, while the engine is still ending the first
    // one. The isPlaying() check after this half second shows that the new tween was kept, though
    // it is still in its delay.
    tween::localJump(o, {-0.49f, 4.66f, 0}, 1, 1, 0.5f).onComplete([&] {
        tween::localMoveX(o, 0.5f, 0.25f).relative().delay(0.2f).loops(8).onComplete([&] {
            ++done;
        });
    });
    seconds(0.5f);
    EXPECT_EQ(o.transform().localPosition(), Vec3(-0.49f, 4.66f, 0));
    EXPECT_TRUE(tween::isPlaying(o));
    // The delay, eight passes of 0.25 s and three frames to spare, so that rounding cannot leave
    // the last pass unfinished.
    seconds(0.2f + 8 * 0.25f + 0.05f);
    EXPECT_EQ(done, 1);
    // Each pass starts again from -0.49, so the end is -0.49 + 0.5 = 0.01. Passes that built on
    // each other would end at -0.49 + 8 * 0.5 = 3.51.
    EXPECT_NEAR(o.transform().localPosition().x, 0.01f, 1e-4) << "restarting loops end at +0.5";
}

// ---- lifetime ----------------------------------------------------------------------------

TEST_F(TweenTest, ATweenDiesWithItsObjectWithoutCallingBack) {
    GameObject& a = make("Doomed");
    GameObject& b = make("DoomedAtOnce");
    GameObject& c = make("Holder");
    auto& paint = c.addComponent<TweenPaint>();
    int calls = 0;
    tween::localMoveX(a, 1, 1.0f).onComplete([&] { ++calls; });
    tween::localMoveX(b, 1, 1.0f).onComplete([&] { ++calls; });
    tween::fade(paint, 0, 1.0f).onComplete([&] { ++calls; });
    b.addComponent<TweenReceiver>();
    tween::localMoveX(b, 1, 0.5f).onComplete("OnComplete");
    seconds(0.25f);
    // Three ways to lose a target: an object marked for the end of the frame, an object destroyed
    // on the spot, and a component removed while its object lives on. All happen at 0.25 s, before
    // the shortest tween would end at 0.5 s.
    engine::destroy(a); // at the end of the frame
    eng().destroyImmediate(b);
    engine::destroy(paint);
    seconds(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(running(), 0u);
    // The tween on b names a method of a receiver that is gone too. That must count as a dead
    // target and not be reported as a missing method.
    EXPECT_TRUE(contentErrors().empty());
}

TEST_F(TweenTest, ATweenMarkedForDestructionThisFrameDoesNotCallBack) {
    GameObject& o = make("Short");
    int calls = 0;
    tween::localMoveX(o, 1, 0.5f).onComplete([&] { ++calls; });
    // Runs 29 of the 30 frames. The object still exists during the next one, since destroy() waits
    // for its end, so the tween has to heed the mark and not just the object's existence.
    seconds(0.5f - kFrame);
    engine::destroy(o); // the tween would end in the coming frame
    frames(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, InactiveObjectsKeepTweening) {
    GameObject& o = make("Hidden");
    // Switched off before the tween is made, so starting and running both happen on an inactive
    // object.
    o.setActive(false);
    tween::localMoveX(o, 1, 0.5f);
    seconds(0.5f);
    EXPECT_EQ(o.transform().localPosition().x, 1);
}

TEST_F(TweenTest, KillAndCompleteActOnEveryTweenOfOneTarget) {
    GameObject& a = make("A");
    GameObject& b = make("B");
    auto& paint = a.addComponent<TweenPaint>();
    int calls = 0;
    tween::localMoveX(a, 1, 1.0f).onComplete([&] { ++calls; });
    tween::scale(a, {2, 2, 2}, 1.0f);
    tween::fade(paint, 0, 1.0f);
    tween::localMoveX(b, 1, 1.0f);
    seconds(0.5f);
    EXPECT_TRUE(tween::isPlaying(a));
    // kill() works on the spot and leaves the values where they are: no jump to the end and no
    // callback. Given the object, it also ends the fade whose target is the object's component.
    tween::kill(a);
    EXPECT_FALSE(tween::isPlaying(a)) << "at once, the component's fade too";
    EXPECT_TRUE(tween::isPlaying(b));
    const Vec3 stopped = a.transform().localPosition();
    seconds(1);
    EXPECT_EQ(a.transform().localPosition(), stopped);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(b.transform().localPosition().x, 1);

    tween::localMoveX(a, 5, 1.0f).onComplete([&] { ++calls; });
    tween::localMoveY(a, 7, 1.0f).loops(-1, Loop::Yoyo);
    frames(3);
    // complete() writes the end values and runs the callback before it returns, so the checks
    // follow with no frame between. Three frames in, the yoyo is still on its first way up, and
    // the end of that pass is 7.
    tween::complete(a);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(a.transform().localPosition().x, 5);
    EXPECT_EQ(a.transform().localPosition().y, 7) << "an endless tween ends its present pass";
    EXPECT_FALSE(tween::isPlaying(a));
}

TEST_F(TweenTest, HandlesAreGenerationChecked) {
    GameObject& o = make("Reuse");
    tween::Tween first = tween::localMoveX(o, 1, 0.1f);
    EXPECT_TRUE(first.isPlaying());
    seconds(0.2f);
    EXPECT_FALSE(first.isPlaying());
    tween::Tween second = tween::localMoveX(o, 2, 1.0f); // may reuse the slot
    // These calls must notice that the tween of first is over, even if second now sits in its
    // slot. A kill or a complete that got through would end second, and the check below would
    // fail.
    first.kill();
    first.complete();
    first.ease(Ease::Linear).delay(5);
    EXPECT_TRUE(second.isPlaying()) << "a stale handle touches nothing";
    second.complete();
    EXPECT_EQ(o.transform().localPosition().x, 2);
    // A handle made by default refers to no tween, and asking it is allowed.
    EXPECT_FALSE(tween::Tween().isPlaying());
}

// ---- other targets -----------------------------------------------------------------------

TEST_F(TweenTest, FadesAnchoredPositionsAndPlainValues) {
    GameObject& o = make("Ui");
    auto& paint = o.addComponent<TweenPaint>();
    auto& panel = o.addComponent<TweenPanel>();
    paint.setColor({0.2f, 0.4f, 0.6f, 0});
    panel.setAnchoredPosition({-30, 149});
    // -1 lies outside 10..20, so the check at the end cannot pass unless the setter was called.
    float plain = -1;
    tween::fade(paint, 1, 0.3f).ease(Ease::Linear);
    tween::anchorPosY(panel, 209, 1.5f).ease(Ease::Linear).loops(-1, Loop::Yoyo);
    // The end is -30 + 60 = 30. OutBack swings past its end before it settles, so x is checked
    // once the tween is over.
    tween::anchorPosX(panel, 60, 0.3f).relative().ease(Ease::OutBack);
    tween::value(o, 10, 20, 1.0f, [&](float v) { plain = v; }).ease(Ease::Linear);
    seconds(0.15f);
    EXPECT_NEAR(paint.color().a, 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(paint.color().r, 0.2f) << "a fade leaves the colour alone";
    seconds(0.15f);
    EXPECT_EQ(paint.color().a, 1);
    EXPECT_EQ(panel.anchoredPosition().x, 30);
    // 0.3 s is a fifth of the 1.5 s pass: 149 + 60 * 0.2 = 161.
    EXPECT_NEAR(panel.anchoredPosition().y, 149 + 60 * 0.2f, 1e-2);
    seconds(1.95f); // back down the yoyo by 0.75 of a pass
    // 2.25 s in all is 1.5 passes, so the panel is halfway down again: 209 - 30 = 179.
    EXPECT_NEAR(panel.anchoredPosition().y, 149 + 60 * 0.5f, 1e-2);
    EXPECT_EQ(plain, 20);
}

TEST_F(TweenTest, FadesReachAColourField) {
    GameObject& o = make("Letter");
    // This component has its colour as a public field and no accessors, unlike TweenPaint; the
    // same fade() call has to work with both.
    auto& tint = o.addComponent<TweenTint>();
    tint.color.a = 0;
    tween::fade(tint, 1, 0.3f).ease(Ease::Linear);
    seconds(0.15f);
    EXPECT_NEAR(tint.color.a, 0.5f, 1e-3);
    seconds(0.15f);
    EXPECT_EQ(tint.color.a, 1);
    EXPECT_EQ(tint.color.r, 1);
}

TEST_F(TweenTest, CustomAccessorsTweenAnyValue) {
    GameObject& o = make("Owner");
    Vec3 v{1, 1, 1};
    // The tweened value is the local v, reached through the two functions. The mask tween::Y takes
    // just y from the end value: it goes from 1 to 5 and is 3 at half time, while the 3 and 7
    // given for x and z are ignored.
    tween::custom(
        o, [&] { return v; }, [&](Vec3 n) { v = n; }, {3, 5, 7}, tween::Y, 1.0f)
        .ease(Ease::Linear);
    seconds(0.5f);
    expectNear(v, {1, 3, 1});
}

// ---- bad input ---------------------------------------------------------------------------

TEST_F(TweenTest, NonFiniteValuesAreContentErrorsAndStartNothing) {
    GameObject& o = make("Broken");
    const float nan = std::nanf("");
    const float inf = INFINITY;
    int calls = 0;
    // Each call has one bad number in a different place: end point, duration, jump power, shake
    // strength and delay. The last is found after localMoveX has returned, so delay() has to take
    // back a tween already made. Chained calls on a refused tween must do nothing.
    tween::moveXY(o, {nan, 0}, 1).onComplete([&] { ++calls; });
    tween::scale(o, {1, 1, 1}, inf);
    tween::localJump(o, {1, 1, 0}, nan, 1, 1);
    tween::shake(o, 1, inf);
    tween::localMoveX(o, 1, 1).delay(nan);
    EXPECT_EQ(running(), 0u);
    seconds(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(o.transform().localPosition(), Vec3(0, 0, 0));
    auto errors = contentErrors();
    // One error for each call, in the order of the calls, so index 0 is the moveXY and index 2 the
    // jump.
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_NE(errors[0].find("object Broken, tween move"), std::string::npos) << errors[0];
    EXPECT_NE(errors[2].find("localJump"), std::string::npos) << errors[2];
}

TEST_F(TweenTest, ZeroOrNegativeDurationCompletesAtOnce) {
    GameObject& o = make("Instant");
    int calls = 0;
    // The callback is attached after localMoveX has returned, so the tween has to wait with its
    // ending until the next frame to be able to call it.
    tween::localMoveX(o, 3, 0).onComplete([&] { ++calls; });
    tween::scaleX(o, 2, -1);
    frames(1);
    EXPECT_EQ(o.transform().localPosition().x, 3);
    EXPECT_EQ(o.transform().localScale().x, 2);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, AnEaseNumberOutsideTheListIsAContentErrorAndRunsLinear) {
    GameObject& o = make("Odd");
    tween::localMoveX(o, 1, 1).ease(40);
    seconds(0.25f);
    // Linear gives 0.25 after a quarter of the time. The default ease would give 1 - 0.75^2 =
    // 0.4375, so the fallback is really linear and not the default.
    EXPECT_NEAR(o.transform().localPosition().x, 0.25f, 1e-3);
    auto errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ease number 40"), std::string::npos);
}

} // namespace
