// Sound sources over the recording output: plays, one-shots and stops with their sources,
// lengths on the engine clock, the global volume and pause, and the driver's sound notices.
#include <gtest/gtest.h>

#include "engine/audio/output.h"
#include "engine/sound/sound.h"
#include "ui/support/fixture.h"

using namespace uitest;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// One frame at 60 frames per second, so the 0.5 s clip set in SetUp lasts 30 frames. The tests
// step to just before and just after such ends.
constexpr float kDt = 1.0f / 60;

// Each test starts one frame into a scene where the looping music already sounds and Voice, at
// half volume, has not been played. The music's start is therefore the first entry both in the
// recorder's events and in the notices.
class SoundTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The clip lengths and the listener are in place before the scene loads, because the music
        // starts by itself and its play has to be timed and noticed.
        recorder().setClipSeconds("pop", 0.5);
        recorder().setClipSeconds("music", 2);
        engine::sound::setListener([this](const engine::sound::Notice& n) {
            notices.push_back(std::string(n.mode) + " " + n.clip + " " + n.source);
        });
        load(json::array(
            {{{"name", "Hub"},
              {"children",
               {{{"name", "Voice"},
                 {"components", {{{"type", "SoundSource"}, {"clip", "pop"}, {"volume", 0.5}}}}},
                {{"name", "Music"},
                 {"components",
                  {{{"type", "SoundSource"},
                    {"clip", "music"},
                    {"loop", true},
                    {"playOnAwake", true}}}}}}}}}));
        engine_->step(kDt);
    }
    void TearDown() override {
        // The listener captures this fixture, so it is removed first: a notice sent later could
        // otherwise reach a fixture that no longer exists.
        engine::sound::setListener(nullptr);
        UiTest::TearDown();
    }
    static engine::audio::Recorder& recorder() {
        // The cast is unchecked. It holds because UiTest::SetUp installs a Recorder as the output,
        // and only until TearDown removes it.
        return static_cast<engine::audio::Recorder&>(engine::audio::output());
    }
    // The recorder's requests as "mode clip source volume".
    static Lines recorded() {
        Lines out;
        // std::to_string writes six decimals and the first four characters are kept, so 0.5 reads
        // "0.50".
        for (const auto& e : recorder().events())
            out.push_back(std::string(engine::audio::modeName(e.mode)) + " " + e.clip + " " +
                          e.source + " " + std::to_string(e.volume).substr(0, 4));
        return out;
    }
    Lines notices;
};

TEST_F(SoundTest, PlaysOneShotsAndStopsAreRecordedWithTheirSource) {
    auto& voice = get<engine::SoundSource>("Hub/Voice");
    voice.play();
    voice.playOneShot({"pop"}, 0.5f);
    voice.stop();
    // The overlay's 0.25 is the source's own 0.5 times the 0.5 passed to playOneShot. A stop
    // carries no clip name, which leaves two spaces after "stop".
    EXPECT_EQ(recorded(), (Lines{"play music Hub/Music 1.00", "play pop Hub/Voice 0.50",
                                 "overlay pop Hub/Voice 0.25", "stop  Hub/Voice 1.00"}));
    EXPECT_EQ(notices, (Lines{"play music Hub/Music", "play pop Hub/Voice", "overlay pop Hub/Voice",
                              "stop  Hub/Voice"}));
}

TEST_F(SoundTest, IsPlayingFollowsTheClipOnTheEngineClock) {
    auto& voice = get<engine::SoundSource>("Hub/Voice");
    auto& music = get<engine::SoundSource>("Hub/Music");
    EXPECT_FALSE(voice.isPlaying());
    voice.play();
    EXPECT_TRUE(voice.isPlaying());
    // 29 frames are about 0.483 s, still inside the clip; two more make about 0.517 s, past its
    // end.
    engine_->stepFrames(29);
    EXPECT_TRUE(voice.isPlaying());
    engine_->stepFrames(2);
    EXPECT_FALSE(voice.isPlaying()) << "half a second clip";
    engine_->stepSeconds(5);
    EXPECT_TRUE(music.isPlaying()) << "a loop keeps going";

    // Two one-shots overlap; a new play cuts the voice's own clip.
    voice.playOneShot({"pop"});
    // Counted from the first one-shot, the two end at frames 30 and 45, and the checks fall at
    // frames 35 and 55.
    engine_->stepFrames(15);
    voice.playOneShot({"pop"});
    engine_->stepFrames(20);
    EXPECT_TRUE(voice.isPlaying()) << "the second one-shot still sounds";
    engine_->stepFrames(20);
    EXPECT_FALSE(voice.isPlaying());
}

TEST_F(SoundTest, GlobalPauseFreezesEveryClipAndGlobalVolumeReachesTheOutput) {
    auto& voice = get<engine::SoundSource>("Hub/Voice");
    voice.play();
    engine_->stepFrames(15);
    engine::sound::setGlobalPause(true);
    EXPECT_TRUE(recorder().paused());
    engine_->stepSeconds(3);
    EXPECT_TRUE(voice.isPlaying()) << "paused, not over";
    voice.playOneShot({"pop"}); // asked while paused: recorded, sounds after the pause
    engine::sound::setGlobalPause(false);
    // The clip had 0.25 s left and the one-shot its whole 0.5 s.
    engine_->stepFrames(24);
    EXPECT_TRUE(voice.isPlaying()) << "the one-shot from the pause";
    engine_->stepFrames(8);
    EXPECT_FALSE(voice.isPlaying());

    engine::sound::setGlobalVolume(0);
    EXPECT_EQ(recorder().gain(), 0);
    voice.play();
    EXPECT_TRUE(voice.isPlaying()) << "muted sounds still run";
    EXPECT_EQ(notices.back(), "play pop Hub/Voice");
    engine::sound::setGlobalVolume(7);
    EXPECT_EQ(engine::sound::globalVolume(), 1);

    // The driver writes the static fields directly; the output follows within the frame.
    const auto* field = engine::SoundSource::staticType().findField("globalVolume");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isStatic);
    // A static field belongs to no object, hence the null instance. The write does not go through
    // setGlobalVolume, so the gain is checked after a step.
    field->set(nullptr, 0.25f);
    engine_->step(kDt);
    EXPECT_EQ(recorder().gain(), 0.25f);

    // Volume and pause last across scene loads but not across launches.
    load(json::array({{{"name", "Other"}}}), "Other");
    engine_->step(kDt);
    EXPECT_EQ(engine::sound::globalVolume(), 0.25f);
    // The old engine is destroyed first; assigning the new one directly would build it while the
    // old one still lived.
    engine_.reset();
    engine::Engine::Config config;
    engine_ = std::make_unique<engine::Engine>(config);
    EXPECT_EQ(engine::sound::globalVolume(), 1);
    EXPECT_FALSE(engine::sound::globalPause());
    EXPECT_EQ(recorder().gain(), 1);
}

TEST_F(SoundTest, ADisabledOrHiddenSourcePlaysNothingAndHidingStopsIt) {
    auto& voice = get<engine::SoundSource>("Hub/Voice");
    auto& music = get<engine::SoundSource>("Hub/Music");
    // Drops the notice of the music's start, so that the list holds only what this test causes.
    notices.clear();
    voice.setEnabled(false);
    voice.play();
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_TRUE(notices.empty());

    // Hiding the parent reaches both children, but only the music was sounding, so there is a
    // single stop.
    find("Hub").setActive(false);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(notices, (Lines{"stop  Hub/Music"}));
    find("Hub").setActive(true);
    EXPECT_TRUE(music.isPlaying()) << "playOnAwake plays again when shown";
}

TEST_F(SoundTest, TheDriverReadsAndWritesPlayingAndVolume) {
    auto& voice = get<engine::SoundSource>("Hub/Voice");
    const auto* playing = voice.type().findField("playing");
    const auto* volume = voice.type().findField("volume");
    ASSERT_NE(playing, nullptr);
    ASSERT_NE(volume, nullptr);
    EXPECT_FALSE(playing->get(&voice).toBool());
    playing->set(&voice, true);
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_TRUE(playing->get(&voice).toBool());
    volume->set(&voice, 0.75f);
    EXPECT_EQ(voice.volume(), 0.75f);
    volume->set(&voice, 3.0f);
    EXPECT_EQ(voice.volume(), 1.0f) << "kept within 0..1";
    playing->set(&voice, false);
    EXPECT_FALSE(voice.isPlaying());
    // Calls the method by its reflected name, with the clip given as a plain string.
    EXPECT_TRUE(voice.call("PlayOneShot", std::string("pop")));
    EXPECT_TRUE(voice.isPlaying());
}

} // namespace
