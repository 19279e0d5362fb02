// The spa level on a fixture scene: the tool buttons, the three treatments by pointer drags,
// the following rules, the moving rule and the hair box, the layers' alphas, the foam
// bubbles, each treatment's end, and the faults.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/draw/animation.h"
#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "engine/sound/sound.h"
#include "engine/ui/ui.h"
#include "game/levels/spa.h"
#include "levels/support/levels_support.h"

using namespace levelstest;
using engine::Vec2;
using engine::Vec3;

namespace {

// One frame's time in seconds, used to turn the game's per-second rates into the step expected
// from one frame.
constexpr float kDt = 1.0f / 60;

// Each helper leaves the scene in a known state that the next one starts from: bringIn() puts a
// tool within reach, foam() and scrub() treat the hair, and the two finish helpers run a whole
// treatment so that a test can begin at a later one.
class SpaTest : public LevelsTest {
protected:
    void openSpa(const SpaOptions& o = {}) { open("3.HairSPA", spaScene(o)); }
    game::SpaObj& spa() { return comp<game::SpaObj>("Spa"); }
    float alpha(const std::string& layer) { return comp<engine::Sprite>(layer).color.a; }
    // Reads the flag of the "spa_button" controller registered by the fixture's constructor, where
    // true selects the Pulse clip and false Idle.
    bool scaling(const std::string& button) {
        return comp<engine::Animation>("Canvas/" + button).getBool("Scaling");
    }
    bool interactable(const std::string& button) {
        return comp<engine::Button>("Canvas/" + button).interactable;
    }
    // Null before the tool has come in and again once it is retired, so tests use it both to reach
    // the drag and to ask whether the treatment is still open. Fetch it anew after frames that may
    // retire it.
    game::SpaDrag* drag(const std::string& tool) { return at(tool).getComponent<game::SpaDrag>(); }
    // Brings a tool in by its button and waits until it can be dragged.
    void bringIn(const std::string& button) {
        clickButton("Canvas/" + button);
        // 43 frames are about 0.717 s, just past the 0.7 s at which the drag is added; 42 would
        // land on the limit itself.
        frames(43);
    }
    // Holds the sponge on the hair for `n` frames after it got there.
    void foam(int n) {
        // The frame after the press lets the tool be picked up before the pointer leaves it. The
        // pointer stays down at the end, so the caller has to release it.
        press(at("Sponge").transform().position().xy());
        frames(1);
        moveTo(kHairCentre);
        frames(n);
    }
    // Drags the shower or the dryer round a circle on the hair for `n` frames.
    void scrub(const std::string& tool, int n, bool letGo = true) {
        press(at(tool).transform().position().xy());
        frames(1);
        for (int f = 0; f < n; ++f) {
            // The angle grows by 0.15 radians a frame, so a full circle of radius 0.8 takes about
            // 42 frames. The target keeps running ahead of the slow tool, which therefore doesn't
            // come to rest and pause the treatment.
            const float a = float(f) * 0.15f;
            moveTo({0.8f * std::cos(a), 3.0f + 0.8f * std::sin(a)});
            frames(1);
        }
        // With letGo false the tool is still held on return, for checks that must come before a
        // release.
        if (letGo) {
            release();
            frames(1);
        }
    }
    void finishSponge() {
        bringIn("SpongeBtn");
        // The treatment ends at 90 bubbles, one a frame, so 95 frames leave five to spare.
        foam(95);
        release();
        frames(1);
    }
    // Needs the sponge finished first, because the shower's button starts out not interactable. A
    // full treatment takes about 172 moving frames at 0.35 / 60 of alpha each; 400 also cover the
    // way in from the tool's home.
    void finishShower() {
        bringIn("ShowerBtn");
        scrub("Shower", 400);
    }
};

// Runs one table of stages through the same checks, so the three tools are held to the same life:
// click, come in, become draggable, treat, pay, retire and unlock the next.
TEST_F(SpaTest, TheThreeTreatmentsInTheirOrder) {
    openSpa();
    // The rows stand in the order of the controller's tool numbers, since a row's index is later
    // used as the tool.
    struct Stage {
        const char* button;
        const char* tool;
        const char* next; // the button it unlocks, or null
        const char* hook; // what its end raises
    };
    const Stage stages[] = {{"SpongeBtn", "Sponge", "ShowerBtn", "sponge done"},
                            {"ShowerBtn", "Shower", "DryerBtn", "shower done"},
                            {"DryerBtn", "Dryer", nullptr, "dryer done"}};
    // Each end's hook, heard as a one-shot on a source of the controller's object.
    at("Spa").addComponent<engine::SoundSource>();
    // The sound listener logs a one-shot as source and clip, so this hook shows up in the log as
    // "Spa sponge done".
    spa().OnSpongeDone.add(at("Spa"), "SoundSource", "PlayOneShot", "sponge done");
    spa().OnShowerDone.add(at("Spa"), "SoundSource", "PlayOneShot", "shower done");
    spa().OnDryerDone.add(at("Spa"), "SoundSource", "PlayOneShot", "dryer done");
    // Grows by one entry a stage and is compared with the whole log of the Spa source, so a hook
    // raised twice or out of order fails.
    std::vector<std::string> hooks;
    EXPECT_FALSE(interactable("ShowerBtn"));
    EXPECT_FALSE(interactable("DryerBtn"));
    // The running total: 10, 20 and then 30 after the three ends.
    int paid = 0;
    for (const Stage& s : stages) {
        const std::string label = s.tool;
        EXPECT_TRUE(interactable(s.button)) << label;
        clickButton(std::string("Canvas/") + s.button);
        EXPECT_FALSE(interactable(s.button)) << label << ": clicked once";
        EXPECT_TRUE(scaling(s.button)) << label << ": its button pulses";
        EXPECT_EQ(spa().obj.get(), &at(s.tool)) << label;
        frames(41); // 0.68 s: not yet
        EXPECT_EQ(drag(s.tool), nullptr) << label << ": no drag before 0.7 s";
        // Taken after the slide's half second is over but before the drag exists, so this is the
        // resting place that the drag must later record as its home.
        const Vec3 in = at(s.tool).transform().localPosition();
        if (std::string(s.tool) == "Sponge") {
            // The sponge starts at scale 0 in place and grows, whereas the other two start at full
            // size at x 4.2 and slide to 1.71.
            EXPECT_FLOAT_EQ(at(s.tool).transform().localScale().x, 1) << label << ": grown";
        } else {
            EXPECT_FLOAT_EQ(in.x, 1.71f) << label << ": slid in";
        }
        frames(2);
        ASSERT_NE(drag(s.tool), nullptr) << label << ": draggable from 0.7 s";
        // The drag was just added; one more frame lets its start run, which is what fills
        // homePosition.
        frames(1);
        EXPECT_TRUE(drag(s.tool)->started());
        EXPECT_FLOAT_EQ(drag(s.tool)->homePosition.x, in.x) << label << ": home where it came in";
        if (std::string(s.tool) == "Sponge") {
            foam(95);
            release();
            frames(1);
        } else {
            scrub(s.tool, 400);
        }
        paid += 10;
        EXPECT_EQ(coins(), paid) << label << ": 10 once";
        hooks.push_back(std::string("Spa ") + s.hook);
        EXPECT_EQ(sounds("Spa"), hooks) << label << ": its hook once, at its end";
        EXPECT_EQ(drag(s.tool), nullptr) << label << ": retired";
        EXPECT_EQ(at(s.tool).getComponent<engine::BoxCollider>(), nullptr) << label;
        EXPECT_FALSE(scaling(s.button)) << label;
        // The loop variable is a reference into the array, so its address minus the array's start
        // is the row index: 0 for the sponge, 1 for the shower, 2 for the dryer. A copy would
        // break this.
        EXPECT_TRUE(spa().isFinished(game::SpaObj::Tool(&s - stages))) << label;
        // A third of a second for the retired tool to shrink to nothing.
        frames(20);
        EXPECT_FLOAT_EQ(at(s.tool).transform().localScale().x, 0) << label << ": gone";
        if (s.next) {
            EXPECT_TRUE(interactable(s.next)) << label;
        }
        // A retired tool takes no press.
        press(at(s.tool).transform().position().xy());
        frames(2);
        release();
        frames(1);
        EXPECT_EQ(coins(), paid) << label;
    }
    EXPECT_GE(alpha("Long"), 1);
    EXPECT_TRUE(contentErrors().empty());
}

TEST_F(SpaTest, ButtonsHopAndTheSlideIsHalfASecond) {
    openSpa();
    // The sponge's button hops when the scene starts: up to 100 and back in 0.3 s.
    const float y0 = -380;
    float top = y0;
    // 18 frames are the hop's 0.3 s. The highest sample is kept because a hop that has come back
    // down looks the same at the end as no hop. The tolerance of 2 allows for the peak falling
    // between samples.
    for (int f = 0; f < 18; ++f) {
        frames(1);
        top = std::max(top, at("Canvas/SpongeBtn").transform().localPosition().y);
    }
    EXPECT_NEAR(top, y0 + 100, 2);
    EXPECT_NEAR(at("Canvas/SpongeBtn").transform().localPosition().y, y0, 1e-3f);
    bringIn("SpongeBtn");
    foam(90); // the 90th bubble, in the last of these frames, unlocks the shower
    ASSERT_TRUE(interactable("ShowerBtn"));
    // The shower's button hops as it unlocks.
    top = y0;
    for (int f = 0; f < 18; ++f) {
        frames(1);
        top = std::max(top, at("Canvas/ShowerBtn").transform().localPosition().y);
    }
    EXPECT_NEAR(top, y0 + 100, 2);
    EXPECT_NEAR(at("Canvas/ShowerBtn").transform().localPosition().y, y0, 1e-3f);
    release();
    frames(1);
    clickButton("Canvas/ShowerBtn");
    // 15 frames are 0.25 s, halfway through the slide, so x must still be right of its goal; 15
    // more complete the half second.
    frames(15);
    EXPECT_GT(at("Shower").transform().localPosition().x, 1.71f);
    frames(15);
    EXPECT_FLOAT_EQ(at("Shower").transform().localPosition().x, 1.71f);
    EXPECT_FLOAT_EQ(at("Shower").transform().localPosition().y, 1.2f) << "only x moves";
}

// Both tools close a fixed share of the gap to the target in a frame, rate times frame time: 15 /
// 60 is a quarter for the sponge, 3 / 60 a twentieth for the shower.
TEST_F(SpaTest, TheSpongeFollowsQuicklyTheShowerSlowlyWithinBounds) {
    openSpa();
    bringIn("SpongeBtn");
    // The tools have no parent, so their local position can be used as a world position for the
    // pointer.
    const Vec3 s0 = at("Sponge").transform().localPosition();
    press(s0.xy());
    frames(1);
    moveTo({s0.x + 1, s0.y});
    frames(1);
    // A gap of 1 gives a first step of 0.25.
    EXPECT_NEAR(at("Sponge").transform().localPosition().x, s0.x + 1 * 15 * kDt, 1e-4f);
    release();
    // Half a second, ample for the sponge to jump home before it is used again.
    frames(30);
    finishSponge();
    bringIn("ShowerBtn");
    const Vec3 h0 = at("Shower").transform().localPosition();
    press(h0.xy());
    frames(1);
    // Far right and far up: the target is clamped to (1.83, 5.36).
    moveTo({h0.x + 5, h0.y + 9});
    frames(1);
    // The reference holds as long as the drag does; a few frames of treatment are far too few to
    // retire it.
    auto& d = *drag("Shower");
    EXPECT_FLOAT_EQ(d.x, 1.83f);
    EXPECT_FLOAT_EQ(d.y, 5.36f);
    const Vec3 h1 = at("Shower").transform().localPosition();
    // The step is taken towards the clamped target, not the pointer. From (1.71, 1.2) the gap is
    // 0.12 across and 4.16 up, so one frame adds 0.006 and 0.208.
    EXPECT_NEAR(h1.x, h0.x + (1.83f - h0.x) * 3 * kDt, 1e-4f);
    EXPECT_NEAR(h1.y, h0.y + (5.36f - h0.y) * 3 * kDt, 1e-4f);
    // Far left and down: (-1.02, 0.28).
    moveTo({h0.x - 9, h0.y - 9});
    frames(1);
    EXPECT_FLOAT_EQ(d.x, -1.02f);
    EXPECT_FLOAT_EQ(d.y, 0.28f);
}

// Follows one hold through all its states: the first moving frame, the treatment, the rest with
// the pointer still down, the release, and a second drag that takes up the old progress.
TEST_F(SpaTest, TheShowerTreatsOnlyWhileMovingAndPausesHeldStill) {
    openSpa();
    finishSponge();
    bringIn("ShowerBtn");
    auto& wet = comp<engine::Sprite>("Wet");
    const Vec3 home = at("Shower").transform().position();
    press(home.xy());
    frames(1);
    // A short move that stays inside the hair box, so that movement alone decides whether the
    // shower treats.
    moveTo({home.x - 0.1f, home.y + 0.15f});
    frames(1); // this step moves it; the treatment waits for a step that saw it move
    EXPECT_FALSE(drag("Shower")->moving);
    EXPECT_FLOAT_EQ(wet.color.a, 0);
    frames(1);
    EXPECT_TRUE(drag("Shower")->moving);
    EXPECT_NEAR(wet.color.a, 0.35f * kDt, 1e-6f) << "0.35 a second of alpha";
    EXPECT_NEAR(alpha("Water"), 0.35f * kDt, 1e-6f);
    EXPECT_FLOAT_EQ(alpha("Foam"), 1) << "the foam waits for the wet layer to pass 0.75";
    EXPECT_TRUE(at("WinkedEye").activeSelf());
    EXPECT_EQ(sounds("Sounds/Shower"), std::vector<std::string>{"Sounds/Shower shower"});
    EXPECT_EQ(particleLog_.back(), "Shower/Effect play");
    // It closes in on the pointer ever slower until it rests: then no progress, and the
    // sound goes on.
    frames(250);
    const float resting = wet.color.a;
    frames(30);
    EXPECT_FALSE(drag("Shower")->moving);
    EXPECT_FLOAT_EQ(wet.color.a, resting) << "held still: paused";
    // Shows that the pause and not the treatment's end stopped the progress; at 1 the drag would
    // have been retired.
    EXPECT_LT(resting, 1);
    EXPECT_EQ(sounds("Sounds/Shower").back(), "Sounds/Shower shower") << "not stopped";
    // Let go mid-treatment: the alpha stays, the sounds stop, the effect stops.
    release();
    frames(1);
    EXPECT_FLOAT_EQ(wet.color.a, resting);
    EXPECT_EQ(sounds("Sounds/Shower").back(), "Sounds/Shower stop");
    // Letting go stops both tool sounds, so the dryer logs a stop although it has not played here.
    EXPECT_EQ(sounds("Sounds/Dryer").back(), "Sounds/Dryer stop");
    EXPECT_FALSE(at("WinkedEye").activeSelf());
    EXPECT_EQ(particleLog_.back(), "Shower/Effect stop");
    frames(15);
    EXPECT_FLOAT_EQ(at("Shower").transform().localPosition().x, 1.71f) << "home";
    // The next drag goes on from there.
    scrub("Shower", 3);
    EXPECT_GT(wet.color.a, resting);
}

// The dryer raises two layers together, the hair and its back, by the same step the shower uses on
// the wet layer.
TEST_F(SpaTest, HeldStillTheDryerPausesAndItsSoundGoesOn) {
    openSpa();
    finishSponge();
    finishShower();
    bringIn("DryerBtn");
    const Vec3 home = at("Dryer").transform().position();
    press(home.xy());
    frames(1);
    moveTo({home.x - 0.1f, home.y + 0.15f});
    // The first frame moves the dryer and the second treats, which leaves exactly one step of 0.35
    // / 60 to compare with.
    frames(2);
    EXPECT_NEAR(alpha("Long"), 0.35f * kDt, 1e-6f);
    EXPECT_NEAR(alpha("LongBack"), 0.35f * kDt, 1e-6f);
    EXPECT_EQ(sounds("Sounds/Dryer"), std::vector<std::string>{"Sounds/Dryer dryer"});
    EXPECT_EQ(particleLog_.back(), "Dryer/Effect play");
    frames(250);
    const float resting = alpha("Long");
    frames(30);
    EXPECT_FLOAT_EQ(alpha("Long"), resting);
    EXPECT_EQ(sounds("Sounds/Dryer").back(), "Sounds/Dryer dryer") << "not stopped";
    release();
    frames(1);
    EXPECT_EQ(sounds("Sounds/Dryer").back(), "Sounds/Dryer stop");
    EXPECT_FLOAT_EQ(alpha("Long"), resting);
}

TEST_F(SpaTest, OutsideTheHairBoxTheShowerMovesButDoesNotTreat) {
    openSpa();
    finishSponge();
    bringIn("ShowerBtn");
    press(at("Shower").transform().position().xy());
    frames(1);
    // Down below the box: the target clamps at y 0.28, the box starts above 0.54.
    moveTo({0, -5});
    // From y 1.2 the gap to 0.28 is 0.92, and 60 frames at 5 percent leave about 0.04 of it, so
    // the shower stands near 0.32, well below the box.
    frames(60);
    ASSERT_LT(at("Shower").transform().localPosition().y, 0.54f);
    // Not compared with 0, because the shower crosses the lower part of the box on its way down
    // and treats there.
    const float outside = alpha("Wet");
    // About 0.04 of the way down and 0.08 of the way across remain, so the tool is still moving
    // and the box alone keeps the alpha unchanged.
    frames(10);
    EXPECT_TRUE(drag("Shower")->moving);
    EXPECT_FLOAT_EQ(alpha("Wet"), outside);
}

TEST_F(SpaTest, LayersRiseAndFadePerFrame) {
    openSpa();
    finishSponge();
    bringIn("ShowerBtn");
    // Wet_Hair up to 0.75 first, then Foam_Hair fades 3 a second with it.
    int moving = 0;
    press(at("Shower").transform().position().xy());
    frames(1);
    for (int f = 0; f < 400 && drag("Shower"); ++f) {
        const float a = float(f) * 0.15f;
        moveTo({0.8f * std::cos(a), 3.0f + 0.8f * std::sin(a)});
        // Taken before the frame so that the step of this one frame can be measured, whatever the
        // earlier ones did.
        const float wetBefore = alpha("Wet"), foamBefore = alpha("Foam");
        frames(1);
        // The frame that ends the treatment also clears the foam, so its difference is no ordinary
        // step and must not be measured.
        if (!drag("Shower")) break;
        const float wetAfter = alpha("Wet");
        // Skips the frames that did not treat, such as the first, which only sets the shower
        // moving.
        if (wetAfter == wetBefore) continue;
        ++moving;
        EXPECT_NEAR(wetAfter - wetBefore, 0.35f * kDt, 1e-5f);
        if (wetAfter > 0.75f) {
            // The drop of 0.05 is expected on every measured frame past 0.75. About 42 such frames
            // follow while 20 already use up the starting alpha of 1, so the alpha runs on below 0
            // until the end sets it.
            EXPECT_NEAR(foamBefore - alpha("Foam"), 3 * kDt, 1e-5f) << wetAfter;
        } else {
            EXPECT_FLOAT_EQ(alpha("Foam"), foamBefore) << wetAfter;
        }
    }
    // 1 / (0.35 / 60) is about 171.4, rounded up to 172. The last step breaks out of the loop
    // uncounted, which the tolerance of 1 allows for.
    EXPECT_NEAR(moving, int(std::ceil(1 / (0.35f * kDt))), 1);
    EXPECT_FLOAT_EQ(alpha("Foam"), 0) << "the shower's end clears the foam";
    EXPECT_GE(alpha("Wet"), 1);
    release();
    frames(1);
    // The dryer: Long_Hair and its back up, the wet layers fade past 0.75.
    bringIn("DryerBtn");
    scrub("Dryer", 400, false);
    EXPECT_GE(alpha("Long"), 1);
    EXPECT_GE(alpha("LongBack"), 1);
    EXPECT_LT(alpha("Wet"), 0.5f);
    EXPECT_LT(alpha("Water"), 0.5f);
}

// Counts the bubbles frame by frame, 1, 61, 76, 89 and 90, to catch the end on the exact frame.
TEST_F(SpaTest, TheSpongeMakesABubbleEveryFrameOnTheHairAndEndsAtNinety) {
    openSpa();
    bringIn("SpongeBtn");
    // The component is found although its object is still inactive, and the reference stays good
    // when the object is hidden again.
    auto& foamWork = comp<game::FoamHairWork>("HairCol");
    press(at("Sponge").transform().position().xy());
    frames(1);
    EXPECT_TRUE(at("HairCol").activeSelf()) << "shown while the sponge is held";
    EXPECT_EQ(foamWork.count, 0) << "the pointer is not on the hair yet";
    moveTo(kHairCentre);
    frames(1);
    EXPECT_EQ(foamWork.count, 1);
    EXPECT_EQ(at("Bubbles").childCount(), 1);
    // The newest bubble appears under the pointer, at z -1.
    EXPECT_NEAR(foamWork.bubb->transform().position().x, kHairCentre.x, 1e-4f);
    EXPECT_NEAR(foamWork.bubb->transform().position().z, -1, 1e-4f);
    frames(60); // held still, the pointer on the hair: a bubble a frame all the same
    EXPECT_EQ(foamWork.count, 61);
    // The fixture makes the foam clip 5 s long, so about one second of bubbles must log a single
    // play.
    EXPECT_EQ(sounds("Sounds/Shampoo").size(), 1u) << "played unless playing";
    // The first bubble is now 75 frames old and has had time to grow from the template's 0.1 to
    // 0.6.
    frames(15);
    EXPECT_FLOAT_EQ(at("Bubbles").child(0).transform().localScale().x, 0.6f) << "grown";
    frames(13);
    EXPECT_EQ(foamWork.count, 89);
    EXPECT_EQ(coins(), 0);
    frames(1);
    EXPECT_EQ(foamWork.count, 90);
    EXPECT_EQ(coins(), 10);
    EXPECT_FALSE(at("HairCol").activeSelf());
    EXPECT_FALSE(foamWork.onetime);
    EXPECT_TRUE(interactable("ShowerBtn"));
    frames(30);
    EXPECT_EQ(foamWork.count, 90) << "the hair area is hidden: no more bubbles";
    EXPECT_EQ(at("Bubbles").childCount(), 90);
    release();
    frames(1);
    EXPECT_EQ(coins(), 10) << "once";
}

TEST_F(SpaTest, TheShowerDetachesEachBubbleOnceAndShrinksIt) {
    openSpa();
    finishSponge();
    ASSERT_EQ(at("Bubbles").childCount(), 90);
    // The pointers are collected now because the bubbles are about to leave this parent and could
    // not be reached through it afterwards.
    std::vector<engine::GameObject*> bubbles;
    for (auto& b : at("Bubbles").children())
        bubbles.push_back(b.get());
    const Vec3 placed = bubbles[5]->transform().position();
    bringIn("ShowerBtn");
    press(at("Shower").transform().position().xy());
    frames(1);
    moveTo({0, 3});
    // One frame to move the shower and one to treat; the first treating step already detaches all
    // the bubbles.
    frames(2);
    EXPECT_EQ(at("Bubbles").childCount(), 0);
    EXPECT_EQ(bubbles[5]->parent(), nullptr);
    EXPECT_NEAR((bubbles[5]->transform().position() - placed).length(), 0, 1e-4f)
        << "its place on screen kept";
    frames(60);
    EXPECT_FLOAT_EQ(bubbles[5]->transform().localScale().x, 0.6f) << "1 s before it shrinks";
    // The 20 frames after the wait of 1 s cover the shrinking itself.
    frames(20);
    EXPECT_FLOAT_EQ(bubbles[5]->transform().localScale().x, 0);
}

TEST_F(SpaTest, TheDryersEndWinksKissesAndShowsNext) {
    openSpa();
    finishSponge();
    finishShower();
    bringIn("DryerBtn");
    // Drops the sounds of the first two treatments, so that the checks below see the dryer's part
    // alone.
    soundLog_.clear();
    press(at("Dryer").transform().position().xy());
    frames(1);
    // Stops on the frame that retires the dryer, so the checks below see the end's direct effects
    // and the Next button before it has grown.
    for (int f = 0; f < 400 && drag("Dryer"); ++f) {
        moveTo({0.8f * std::cos(f * 0.15f), 3.0f + 0.8f * std::sin(f * 0.15f)});
        frames(1);
    }
    EXPECT_EQ(coins(), 30);
    EXPECT_TRUE(at("WinkedOneEye").activeSelf());
    EXPECT_FALSE(at("WinkedEye").activeSelf());
    EXPECT_EQ(sounds("Sounds/Kiss"), std::vector<std::string>{"Sounds/Kiss kiss"});
    EXPECT_EQ(sounds("Sounds/Dryer").back(), "Sounds/Dryer stop");
    EXPECT_EQ(particleLog_.back(), "Dryer/Effect stop");
    auto& next = at("Canvas/NextBtn");
    // 0.15 s in, the button is partly grown; ten frames later it is at full size.
    frames(9);
    EXPECT_GT(next.transform().localScale().x, 0);
    EXPECT_LT(next.transform().localScale().x, 1);
    frames(10);
    EXPECT_EQ(next.transform().localScale(), (Vec3{1, 1, 1}));
    release();
    frames(1);
    EXPECT_EQ(coins(), 30);
}

TEST_F(SpaTest, ToolClicksOutsideTheToolsOrForAFinishedToolDoNothing) {
    openSpa();
    spa().ToolClick(3);
    spa().ToolClick(-1);
    EXPECT_EQ(contentErrors().size(), 2u);
    // A full second, longer than the 0.7 s after which a valid click would have added a drag.
    frames(60);
    EXPECT_EQ(drag("Sponge"), nullptr);
    // With no button pressed, tool i's own button is the one.
    engine::ui::setSelectedObject(nullptr);
    spa().ToolClick(0);
    EXPECT_EQ(spa().Btn.get(), &at("Canvas/SpongeBtn"));
    EXPECT_TRUE(scaling("SpongeBtn"));
    EXPECT_FALSE(interactable("SpongeBtn"));
    frames(43);
    foam(95);
    release();
    frames(1);
    // From here on an empty log means that the repeated click made no sound at all.
    soundLog_.clear();
    spa().ToolClick(0);
    frames(60);
    EXPECT_EQ(drag("Sponge"), nullptr) << "finished: no new drag";
    EXPECT_TRUE(soundLog_.empty()) << "not even a click";
    EXPECT_EQ(contentErrors().size(), 2u);
}

TEST_F(SpaTest, NoBubbleTemplateStillCountsTheFrames) {
    openSpa({.bubbleTemplate = false});
    bringIn("SpongeBtn");
    // The count must still reach 90 without a bubble to place, or the shower would not be
    // unlocked.
    foam(95);
    EXPECT_EQ(logLines("field BubblePrefab").size(), 1u) << "when the hair area first shows";
    EXPECT_EQ(comp<game::FoamHairWork>("HairCol").count, 90);
    EXPECT_EQ(at("Bubbles").childCount(), 0);
    EXPECT_EQ(coins(), 10);
    EXPECT_EQ(contentErrors().size(), 1u) << "one line, not one a frame";
}

// The end does several things in turn, and a fault in the retirement must be logged without
// cutting off the pay, the foam, the eye and the next button.
TEST_F(SpaTest, ARetirementWithoutItsColliderRemovesTheDragAndTheEndRunsFully) {
    openSpa();
    finishSponge();
    bringIn("ShowerBtn");
    press(at("Shower").transform().position().xy());
    frames(1);
    // The collider goes while the shower is held (a content fault); the drag goes on.
    engine::destroy(*at("Shower").getComponent<engine::BoxCollider>());
    for (int f = 0; f < 400 && drag("Shower"); ++f) {
        moveTo({0.8f * std::cos(f * 0.15f), 3.0f + 0.8f * std::sin(f * 0.15f)});
        frames(1);
    }
    EXPECT_EQ(drag("Shower"), nullptr) << "retired all the same";
    EXPECT_EQ(logLines("method OnEnableFalse").size(), 1u);
    EXPECT_EQ(contentErrors().size(), 1u);
    // The rest of the end ran.
    EXPECT_EQ(coins(), 20);
    EXPECT_FLOAT_EQ(alpha("Foam"), 0);
    EXPECT_FALSE(at("WinkedEye").activeSelf());
    EXPECT_FALSE(scaling("ShowerBtn"));
    EXPECT_TRUE(interactable("DryerBtn"));
    release();
    frames(1);
}

TEST_F(SpaTest, AToolWithoutItsEffectIsLoggedAndStaysInert) {
    // The scene is plain JSON, so the Dryer is stripped of its children before it is loaded; the
    // loop variable must be a reference for the change to reach the scene.
    json scene = spaScene();
    for (auto& o : scene["objects"])
        if (o["name"] == "Dryer") o.erase("children");
    open("3.HairSPA", scene);
    finishSponge();
    finishShower();
    bringIn("DryerBtn");
    EXPECT_EQ(logLines("method start").size(), 1u) << "a first child (its particle effect)";
    ASSERT_NE(drag("Dryer"), nullptr);
    EXPECT_TRUE(drag("Dryer")->inert());
    const Vec3 at0 = at("Dryer").transform().position();
    // Goes through a full press and 30 frames of pointer movement, so an inert drag has every
    // chance to react.
    scrub("Dryer", 30);
    EXPECT_EQ(at("Dryer").transform().position(), at0) << "it cannot be picked up";
    EXPECT_FLOAT_EQ(alpha("Long"), 0);
}

TEST_F(SpaTest, AGrabDuringTheJumpHomeKeepsTheToolUnderTheFinger) {
    openSpa();
    bringIn("SpongeBtn");
    const Vec3 home = at("Sponge").transform().position();
    carry(home.xy(), {home.x + 1.5f, home.y}, 10);
    frames(4); // jumping home
    const Vec3 midway = at("Sponge").transform().position();
    // Makes sure that the grab below really happens on the way and not after the tool has arrived.
    ASSERT_GT(midway.x, home.x + 0.2f);
    press(midway.xy());
    // Longer than the jump home takes, so a jump that the grab had not ended would have brought
    // the sponge back by now.
    frames(20);
    EXPECT_GT(at("Sponge").transform().position().x, home.x + 0.2f) << "not home: held";
    // A held tool has order 50, above the bubbles' 30; the scene's own 20 returns once it is home.
    EXPECT_EQ(comp<engine::Sprite>("Sponge").order, 50);
    release();
    frames(15);
    EXPECT_NEAR((at("Sponge").transform().position() - home).length(), 0, 1e-4f);
    EXPECT_EQ(comp<engine::Sprite>("Sponge").order, 20);
}

// The scene is built without the object that carries CoinsHandlerObj, so the end must log that
// once and go on to unlock the next tool.
TEST_F(SpaTest, NoCoinBarPaysNothingAndTheLevelGoesOn) {
    openSpa({.coinBar = false});
    finishSponge();
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(logLines("no CoinsHandlerObj").size(), 1u);
    EXPECT_TRUE(interactable("ShowerBtn")) << "the next tool still unlocks";
}

} // namespace
