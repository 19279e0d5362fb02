// The trigger areas on the tools, trigger by tag: what each counts, shows, hides and plays.
#include <gtest/gtest.h>

#include "engine/draw/animation.h"
#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "engine/sound/sound.h"
#include "engine/ui/ui.h"
#include "game/washing/target_counters.h"
#include "washing/support/washing_support.h"

using namespace washtest;

namespace {

// What a contact does to the target's sprite. Keep means that it stays as it was, whether shown or
// hidden.
enum class Seen { Keep, Show, Hide };
// Which source sounds last after the contact: the tool's own, the one on its child Stream, or
// neither.
enum class Plays { None, Own, Stream };

// One row per pair of tool and tag, giving the whole expected outcome of a first contact. A row
// whose contact does nothing is listed too, so a reaction to the wrong tag fails the test.
struct Reaction {
    const char* counter;
    const char* tag;
    // Whether the contact raises the counter's contacts and, with them, the fill bar.
    bool counts;
    Seen sprite;
    // Whether the target's collider is switched off, after which the tool can no longer touch it.
    // This is separate from counting: the shower does it to a waterDrop without a count.
    bool colliderOff;
    bool animation;
    bool maskOn;
    Plays sound;
};

// clang-format off
const Reaction kReactions[] = {
    {"ShampoBottle",  "shampoDrop",   true,  Seen::Show, true,  true,  false, Plays::None},
    {"ShampoBottle",  "ShampoBubble", false, Seen::Keep, false, false, false, Plays::None},
    {"ShampoBottle",  "waterDrop",    false, Seen::Keep, false, false, false, Plays::None},
    {"ShampoBottle",  "Oil",          false, Seen::Keep, false, false, false, Plays::None},
    {"Shampoo_Vorla", "shampoDrop",   true,  Seen::Show, true,  true,  false, Plays::Own},
    {"Shampoo_Vorla", "ShampoBubble", false, Seen::Keep, false, false, false, Plays::None},
    {"Shampoo_Vorla", "waterDrop",    false, Seen::Keep, false, false, false, Plays::None},
    {"sponge",        "shampoDrop",   false, Seen::Hide, false, false, false, Plays::None},
    {"sponge",        "ShampoBubble", true,  Seen::Show, true,  false, false, Plays::Own},
    {"sponge",        "waterDrop",    false, Seen::Keep, false, false, false, Plays::None},
    {"sponge",        "Oil",          false, Seen::Keep, false, false, false, Plays::None},
    {"shower",        "waterDrop",    false, Seen::Show, true,  false, false, Plays::None},
    {"shower",        "ShampoBubble", true,  Seen::Hide, true,  false, false, Plays::Stream},
    {"shower",        "shampoDrop",   false, Seen::Hide, false, false, false, Plays::None},
    {"shower",        "Oil",          false, Seen::Keep, false, false, false, Plays::None},
    {"towel",         "waterDrop",    true,  Seen::Hide, true,  false, false, Plays::Own},
    {"towel",         "shampoDrop",   false, Seen::Hide, false, false, false, Plays::Own},
    {"towel",         "ShampoBubble", false, Seen::Keep, false, false, false, Plays::None},
    {"OilBottle",     "Oil",          true,  Seen::Keep, true,  false, true,  Plays::Own},
    {"OilBottle",     "shampoDrop",   false, Seen::Keep, false, false, false, Plays::None},
    {"OilBottle",     "waterDrop",    false, Seen::Keep, false, false, false, Plays::None},
};
// clang-format on

// A tool carrying the counter beside one target with the tag.
json counterScene(const std::string& counter, const std::string& tag, bool spriteOn) {
    // The tool starts at x = -2 with a half width of 0.2 and the target stands at x = 1 with a
    // radius of 0.1, so they are apart until a test moves the tool. The target's sprite mask
    // starts off and its animation does not play by itself, so either one going on comes from the
    // contact.
    return json::parse(R"({"objects": [
      {"name": "Main Camera", "components": [{"type": "Camera", "orthographicSize": 4.8}]},
      {"name": "Hub", "components": [{"type": "References", "fillBar": "Canvas/Fill",
                                      "progressBar": "Canvas"}, {"type": "SoundSource"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}],
       "children": [{"name": "Fill", "components": [{"type": "UiRect"}, {"type": "Image"}]}]},
      {"name": "SoundManager", "components": [{"type": "SoundManager_Own",
                                               "complete": "SoundManager/Complete"}],
       "children": [{"name": "Complete", "components": [{"type": "Particles"}]}]},
      {"name": "Tool", "position": [-2, 0], "components": [
         {"type": "BoxCollider", "size": [0.4, 0.4], "isTrigger": true}, {"type": "Body"},
         {"type": "SoundSource", "clip": "own"}, {"type": "COUNTER"}],
       "children": [{"name": "Stream", "components": [{"type": "SoundSource", "clip": "stream"}]}]},
      {"name": "Target", "tag": "TAG", "position": [1, 0], "components": [
         {"type": "Sprite", "sprite": "washing/foam_bubble", "enabled": false},
         {"type": "SpriteMask", "sprite": "washing/oil_spot", "enabled": false},
         {"type": "CircleCollider", "radius": 0.1, "isTrigger": true},
         {"type": "Animation", "controller": "test_drop_pop", "playOnEnable": false}]}
    ]})")
        .patch(json::array(
            {{{"op", "replace"}, {"path", "/objects/4/components/3/type"}, {"value", counter}},
             {{"op", "replace"}, {"path", "/objects/5/tag"}, {"value", tag}},
             {{"op", "replace"},
              {"path", "/objects/5/components/0/enabled"},
              {"value", spriteOn}}}));
}

class Counters : public WashingTest, public ::testing::WithParamInterface<Reaction> {};

TEST_P(Counters, ReactsToTheTargetByItsTag) {
    const Reaction& r = GetParam();
    // Both starting states are needed to tell the outcomes apart. A sprite hidden from the start
    // looks the same after Keep and Hide, and one shown from the start looks the same after Keep
    // and Show.
    for (bool spriteOn : {false, true}) {
        SCOPED_TRACE(spriteOn ? "sprite shown before" : "sprite hidden before");
        restart();
        load(Options{}, counterScene(r.counter, r.tag, spriteOn));
        // Ten counts fill the bar, so the single contact of a counting row must give 1 / 10 = 0.1.
        hub().SetFillAmountAddAmount(10);
        // The component is looked up by its type name and comes back as a general one. The cast
        // gives null if it is missing or no WashCounter, and the assertion then ends the test
        // before it is used.
        auto* counter = dynamic_cast<game::WashCounter*>(object("Tool").getComponent(r.counter));
        ASSERT_NE(counter, nullptr);
        ASSERT_EQ(counter->contacts(), 0);

        // Puts the tool straight onto the target; the contact is noticed in the frame that
        // follows.
        object("Tool").transform().setPosition({1, 0, 0});
        frames(1);

        EXPECT_EQ(counter->contacts(), r.counts ? 1 : 0);
        const bool shown = component<engine::Sprite>("Target").enabled();
        // For Keep the expected value is the starting state of this round, otherwise it is whether
        // the row says Show.
        EXPECT_EQ(shown, r.sprite == Seen::Keep ? spriteOn : r.sprite == Seen::Show);
        EXPECT_EQ(!component<engine::CircleCollider>("Target").enabled(), r.colliderOff);
        EXPECT_EQ(component<engine::Animation>("Target").isPlaying(), r.animation);
        EXPECT_EQ(component<engine::SpriteMask>("Target").enabled(), r.maskOn);
        EXPECT_FLOAT_EQ(component<engine::Image>("Canvas/Fill").fill(), r.counts ? 0.1f : 0.0f);
        // The counted bubble's collider goes off inside the report, which ends the sponge's
        // contact with it (its stop) before its sound starts: what sounds after is the play.
        const auto own = sounds("Tool"), stream = sounds("Tool/Stream");
        EXPECT_EQ(!own.empty() && own.back() == "own", r.sound == Plays::Own);
        EXPECT_EQ(!stream.empty() && stream.back() == "stream", r.sound == Plays::Stream);
        // The checks above look only at the last sound, so a lone stop would pass them. A silent
        // row must have recorded nothing at all.
        if (r.sound == Plays::None) {
            EXPECT_TRUE(own.empty());
            EXPECT_TRUE(stream.empty());
        }

        // Leaving and coming back: a counted target stays counted; the others react again.
        object("Tool").transform().setPosition({-2, 0, 0});
        frames(1);
        object("Tool").transform().setPosition({1, 0, 0});
        frames(1);
        EXPECT_EQ(counter->contacts(), r.counts ? 1 : 0) << "a target counts once";
        // Reports any content error logged during the run, which would mean that the scene or a
        // reaction refers to something that is not there.
        EXPECT_EQ(contentErrors(), std::vector<std::string>{});
    }
}

// Names each case after its tool and tag, such as "sponge_Oil". GoogleTest needs these names to be
// unique and made of letters, digits and underscores, so a pair can appear only once in the table.
INSTANTIATE_TEST_SUITE_P(TriggerByTag, Counters, ::testing::ValuesIn(kReactions),
                         [](const auto& param) {
                             return std::string(param.param.counter) + "_" + param.param.tag;
                         });

// ---- sounds over several contacts ----------------------------------------------------------

class CounterSounds : public WashingTest {
protected:
    // Loads the same tool and target with the sprite hidden, and a bar that ten counts fill.
    void scene(const std::string& counter, const std::string& tag) {
        load(Options{}, counterScene(counter, tag, false));
        hub().SetFillAmountAddAmount(10);
    }
    // Each move takes one frame, so a contact begins or ends within the call.
    void over() {
        object("Tool").transform().setPosition({1, 0, 0});
        frames(1);
    }
    void away() {
        object("Tool").transform().setPosition({-2, 0, 0});
        frames(1);
    }
};

TEST_F(CounterSounds, TheSpongeStopsItsSoundWhenItsBubbleContactEnds) {
    scene("sponge", "ShampoBubble");
    over();
    // Counting switches the bubble's collider off, which ends the contact at once (its exit
    // stops the sound); then the bubble's sound starts and plays on as the sponge moves away.
    EXPECT_EQ(sounds("Tool"), (std::vector<std::string>{"stop", "own"}));
    // The contact already ended when the collider went off, so moving away brings no second exit
    // and no second stop.
    away();
    EXPECT_EQ(sounds("Tool"), (std::vector<std::string>{"stop", "own"}));
}

TEST_F(CounterSounds, LeavingAShampooDropDoesNotStopTheSponge) {
    scene("sponge", "shampoDrop");
    over();
    // A shampoo drop keeps its collider on, so this is a real exit, unlike the one after a counted
    // bubble. It must still record no stop.
    away();
    EXPECT_EQ(sounds("Tool"), std::vector<std::string>{});
}

TEST_F(CounterSounds, TheTowelDoesNotRestartASoundThatIsPlaying) {
    scene("towel", "shampoDrop");
    over();
    away();
    // Two frames have passed since the first contact began.
    over(); // the rub is still sounding (the clip's length counts on the engine clock)
    auto& source = component<engine::SoundSource>("Tool");
    EXPECT_EQ(sounds("Tool").size(), source.isPlaying() ? 1u : 2u);
}

TEST_F(CounterSounds, ASpongedShampooDropIsHiddenAgainWithoutACount) {
    scene("sponge", "shampoDrop");
    over();
    EXPECT_FALSE(component<engine::Sprite>("Target").enabled());
    // Shown again by hand, so that the second contact has something to hide. The scene starts with
    // the sprite hidden, and without this the last check on it would prove nothing.
    component<engine::Sprite>("Target").setEnabled(true);
    away();
    over();
    EXPECT_FALSE(component<engine::Sprite>("Target").enabled());
    EXPECT_EQ(game::sponge::instance()->progress.count, 0);
    // The collider stays on because the drop was not counted, and that is what lets the second
    // contact happen.
    EXPECT_TRUE(component<engine::CircleCollider>("Target").enabled());
}

} // namespace
