/*
 * These tests drive the sound code from raw bytes up to a playing device. The clip tests build WAV
 * bytes in memory or read Ogg fixtures, then compare the decoded samples or the refusal reason.
 * The Recorder tests need no sound device: they step an engine by hand and check the recorded
 * events and which voices still count as playing. The device tests run whole scenarios in a child
 * process and report through its exit code, so configuration, catalogue and output must be set up
 * there, before the first clip is played.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/assets/catalogue.h"
#include "engine/audio/clip.h"
#include "engine/audio/openal/openal_output.h"
#include "engine/audio/output.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace engine::audio;

namespace {

// A minimal RIFF WAVE file around the given sample bytes.
std::vector<uint8_t> wav(int format, int channels, int rate, int bits,
                         const std::vector<uint8_t>& data, bool withJunk = false) {
    // Without the extra chunk the layout is fixed: RIFF header at 0, fmt chunk at 12, data tag at
    // 36, data size at 40, samples from 44. The refusal tests cut and overwrite at these offsets,
    // so a change here must be matched there.
    std::vector<uint8_t> out;
    // Low byte first, as RIFF wants: 22050 is 0x5622 and goes out as 22 56 00 00.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    // The overall size stays 0, so the files that must decode also show that decodeWav does not
    // depend on it.
    put32(0);
    tag("WAVE");
    if (withJunk) { // odd-sized chunk: padded to even
        tag("LIST");
        // The size counts the three real bytes only, though four are written. A reader that skips
        // exactly three lands on the padding byte and misses the fmt tag.
        put32(3);
        for (uint8_t b : {1, 2, 3, 0})
            out.push_back(b);
    }
    tag("fmt ");
    // The six fields that follow add up to 16 bytes: 2 + 2 + 4 + 4 + 2 + 2.
    put32(16);
    put16(uint16_t(format));
    put16(uint16_t(channels));
    put32(uint32_t(rate));
    // Bytes per second, then bytes per frame: 16-bit stereo at 22050 gives 22050 * 2 * 16 / 8 =
    // 88200 and 2 * 16 / 8 = 4.
    put32(uint32_t(rate * channels * bits / 8));
    put16(uint16_t(channels * bits / 8));
    put16(uint16_t(bits));
    tag("data");
    // No padding byte follows an odd-sized data chunk, so the three-byte 8-bit case also covers a
    // file that ends on an odd offset.
    put32(uint32_t(data.size()));
    for (uint8_t b : data)
        out.push_back(b);
    return out;
}

// Recorder is handed no clock, yet its event times follow this engine's steps. The tests therefore
// make the engine before the Recorder and keep it alive for the whole test.
struct EngineClock {
    engine::Engine engine{engine::Engine::Config{}};
};

} // namespace

TEST(Clip, WavReaderHandlesTheCommonSampleFormats) {
    // One clip is reused for every format, so each decode has to replace the samples of the one
    // before, not add to them.
    Clip c;
    std::string why;
    // 16-bit stereo, with a padded odd chunk before fmt.
    auto w16 = wav(1, 2, 22050, 16, {0x00, 0x80, 0xff, 0x7f, 0x01, 0x00, 0x02, 0x00}, true);
    ASSERT_TRUE(decodeWav(w16.data(), w16.size(), c, &why)) << why;
    EXPECT_EQ(c.channels, 2);
    EXPECT_EQ(c.sampleRate, 22050);
    // Each pair is low byte first: 00 80 is 0x8000 or -32768, and ff 7f is 0x7fff or 32767. Four
    // samples over two channels make the two frames checked next.
    EXPECT_EQ(c.samples, (std::vector<int16_t>{-32768, 32767, 1, 2}));
    EXPECT_EQ(c.frames(), 2u);
    // 8-bit unsigned mono.
    auto w8 = wav(1, 1, 8000, 8, {0, 128, 255});
    ASSERT_TRUE(decodeWav(w8.data(), w8.size(), c, &why)) << why;
    // Unsigned bytes are centred on 128 and scaled by 256: (0 - 128) * 256 = -32768, and (255 -
    // 128) * 256 = 32512, so the top value stays short of 32767.
    EXPECT_EQ(c.samples, (std::vector<int16_t>{-32768, 0, 32512}));
    // 24-bit mono.
    auto w24 = wav(1, 1, 44100, 24, {0x00, 0x00, 0x80, 0xff, 0xff, 0x7f});
    ASSERT_TRUE(decodeWav(w24.data(), w24.size(), c, &why)) << why;
    // Only the upper 16 of the 24 bits are kept: 0x800000 becomes 0x8000 and 0x7fffff becomes
    // 0x7fff.
    EXPECT_EQ(c.samples, (std::vector<int16_t>{-32768, 32767}));
    // float 32: clamped, NaN silent.
    std::vector<uint8_t> fl(12);
    float vals[3] = {0.5f, 2.0f, std::nanf("")};
    std::memcpy(fl.data(), vals, 12);
    auto wf = wav(3, 1, 44100, 32, fl);
    ASSERT_TRUE(decodeWav(wf.data(), wf.size(), c, &why)) << why;
    // 0.5 * 32767 is 16383.5 and loses its fraction; 2.0 is held to 1.0 before scaling.
    EXPECT_EQ(c.samples, (std::vector<int16_t>{16383, 32767, 0}));
    const Clip half{1, 100, std::vector<int16_t>(50)};
    EXPECT_NEAR(half.seconds(), 0.5, 1e-9);
}

TEST(Clip, BrokenWavFilesAreRefusedWithAReason) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* why;
    };
    auto good = wav(1, 1, 22050, 16, {1, 0, 2, 0});
    auto noData = good;
    // Only the tag changes, so the chunk keeps a valid size and reads as an unknown one to step
    // over. The reader then reaches the end without having met any samples.
    std::memcpy(noData.data() + 36, "junk", 4);
    auto badFormat = wav(2, 1, 22050, 4, {1, 2});
    auto noChannels = wav(1, 0, 22050, 16, {1, 2});
    // The empty vector comes first, with size 0 and perhaps a null pointer, so the size must be
    // checked before any byte is read. The 20-byte cut ends right after the fmt chunk's size
    // field, leaving none of its 16 bytes.
    std::vector<Case> cases = {{{}, "RIFF"},
                               {{'R', 'I', 'F', 'F'}, "RIFF"},
                               {std::vector<uint8_t>(good.begin(), good.begin() + 20), "fmt"},
                               {noData, "data"},
                               {badFormat, "format"},
                               {noChannels, "channel"}};
    for (auto& c : cases) {
        Clip clip;
        std::string why;
        EXPECT_FALSE(decodeWav(c.bytes.data(), c.bytes.size(), clip, &why)) << c.why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    // A data chunk longer than the file: cut short, refused rather than played in part.
    auto truncated = wav(1, 1, 22050, 16, {1, 0, 2, 0, 3, 0});
    // The header still promises six bytes while three remain, which is one whole sample and half
    // of the next.
    for (int i = 0; i < 3; ++i)
        truncated.pop_back();
    Clip clip;
    std::string why;
    EXPECT_FALSE(decodeWav(truncated.data(), truncated.size(), clip, &why));
    EXPECT_NE(why.find("cut short"), std::string::npos) << why;
}

// An Ogg file is played only when its pages are whole: cut short, a flipped byte anywhere,
// a missing or foreign page, or bytes after the end are each refused with the reason.
TEST(Clip, DamagedOggFilesAreRefusedWithAReason) {
    std::ifstream in(std::string(SALON_TEST_DIR) + "/render/fixtures/beep.ogg", std::ios::binary);
    const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // The offsets used below, such as 40 and the segment count at 26, need a file at least this
    // long.
    ASSERT_GT(good.size(), 200u);
    Clip clip;
    std::string why;
    ASSERT_TRUE(decodeOgg(good.data(), good.size(), clip, &why)) << why;
    struct Case {
        std::vector<uint8_t> bytes;
        const char* why;
    };
    std::vector<Case> cases;
    // Ten bytes end inside the 27-byte page header and 30 just after it; the other two cuts fall
    // halfway and one byte before the end.
    for (size_t keep : {size_t(10), size_t(30), good.size() / 2, good.size() - 1})
        cases.push_back(
            {std::vector<uint8_t>(good.begin(), good.begin() + long(keep)), "cut short"});
    // One bit is flipped in each copy. Offset 5 lies behind the four-byte OggS mark, in a header
    // byte that the page checksum covers as it does the body.
    for (size_t at : {size_t(5), size_t(40), good.size() / 2, good.size() - 2}) {
        auto flipped = good;
        flipped[at] ^= 0x20;
        cases.push_back({flipped, "checksum"});
    }
    auto tail = good;
    tail.push_back(0);
    cases.push_back({tail, "follow its last page"});
    // The first page alone: a stream without its end.
    const size_t firstPage = 27 + good[26] + [&] {
        size_t n = 0;
        for (size_t i = 0; i < good[26]; ++i)
            n += good[27 + i];
        return n;
    }();
    cases.push_back({std::vector<uint8_t>(good.begin(), good.begin() + long(firstPage)),
                     "without its last page"});
    // Streams made to write outside stb_vorbis's buffers or overflow its arithmetic (found
    // by fuzz_clip), with valid page checksums.
    for (auto [file, reason] : {std::pair{"comment_overflow.ogg", "comment header"},
                                std::pair{"codebook_dimensions.ogg", "too many dimensions"},
                                std::pair{"codebook_dimensions_mono.ogg", "too many dimensions"}}) {
        std::ifstream f(std::string(SALON_TEST_DIR) + "/render/fixtures/" + file, std::ios::binary);
        cases.push_back({std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                                              std::istreambuf_iterator<char>()),
                         reason});
    }
    for (auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(decodeOgg(c.bytes.data(), c.bytes.size(), clip, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        // The reason ends up in a log line, so it must not break into two.
        EXPECT_EQ(why.find('\n'), std::string::npos);
        // The length reader (the headless output's) refuses the same files for the same reason.
        double seconds = -1;
        std::string lengthWhy;
        EXPECT_FALSE(oggSeconds(c.bytes.data(), c.bytes.size(), seconds, &lengthWhy));
        EXPECT_EQ(lengthWhy, why);
        // The value starts at -1, so 0 shows that the refusal itself writes the result.
        EXPECT_EQ(seconds, 0.0);
    }
}

TEST(Clip, OggFixtureDecodesWithStbVorbis) {
    Clip c;
    std::string why;
    ASSERT_TRUE(loadClip(std::string(SALON_TEST_DIR) + "/render/fixtures/beep.ogg", c, &why))
        << why;
    EXPECT_EQ(c.channels, 1);
    EXPECT_EQ(c.sampleRate, 22050);
    EXPECT_NEAR(c.seconds(), 0.25, 0.01);
    double seconds = 0;
    ASSERT_TRUE(clipSeconds(std::string(SALON_TEST_DIR) + "/render/fixtures/beep.ogg", seconds));
    EXPECT_EQ(seconds, c.seconds()) << "the stated length is the decoded one";
    EXPECT_FALSE(clipSeconds("/nonexistent.ogg", seconds, &why));
    int16_t peak = 0;
    for (int16_t s : c.samples)
        peak = std::max<int16_t>(peak, s);
    EXPECT_GT(peak, 10000);
    EXPECT_FALSE(loadClip("/nonexistent.ogg", c, &why));
    // Starts with the right mark but ends long before a full page header, so the mark alone must
    // not be enough.
    const uint8_t notOgg[] = {'O', 'g', 'g', 'S', 0, 0, 0};
    EXPECT_FALSE(decodeOgg(notOgg, sizeof notOgg, c, &why));
}

TEST(Recorder, ReceivesPlayOverlayAndStopInOrder) {
    EngineClock clock;
    Recorder rec;
    std::vector<std::string> heard;
    // The listener keeps a reference to heard and runs once for each event, in order. A stop
    // carries no clip name, which is why its entry ends at the colon.
    rec.setListener(
        [&](const SoundEvent& e) { heard.push_back(modeName(e.mode) + (":" + e.clip)); });
    const int voice = rec.newVoice();
    rec.play(voice, "music", 0.75f, true, "Menu/Music");
    clock.engine.stepFrames(30);
    rec.overlay(voice, "click_1", 1, "Menu/Music");
    rec.overlay(voice, "click_2", 1, "Menu/Music");
    clock.engine.stepFrames(30);
    rec.stop(voice, "Menu/Music");
    ASSERT_EQ(rec.events().size(), 4u);
    const auto& e = rec.events();
    EXPECT_EQ(e[0].mode, PlayMode::Play);
    EXPECT_EQ(e[0].clip, "music");
    EXPECT_EQ(e[0].source, "Menu/Music");
    EXPECT_FLOAT_EQ(e[0].volume, 0.75f);
    EXPECT_TRUE(e[0].loop);
    EXPECT_EQ(e[1].mode, PlayMode::Overlay);
    EXPECT_EQ(e[2].clip, "click_2");
    EXPECT_EQ(e[3].mode, PlayMode::Stop);
    // Thirty frames move the clock by half a second, a sixtieth each, so the events fall at 0, 0.5
    // and 1.0.
    EXPECT_NEAR(e[0].time, 0.0, 1e-6);
    EXPECT_NEAR(e[1].time, 0.5, 1e-3);
    EXPECT_NEAR(e[3].time, 1.0, 1e-3);
    EXPECT_EQ(heard, (std::vector<std::string>{"play:music", "overlay:click_1", "overlay:click_2",
                                               "stop:"}));
}

TEST(Recorder, PlayingFollowsClipLengthsLoopsStopsAndPause) {
    EngineClock clock;
    Recorder rec;
    // Lengths set by hand make the end times below exact: the voice needs more than 1.0 s of
    // unpaused time to end.
    rec.setClipSeconds("voice", 1.0);
    rec.setClipSeconds("pop", 0.25);
    rec.setClipSeconds("loop", 0.5);
    const int a = rec.newVoice(), b = rec.newVoice();
    EXPECT_NE(a, b);
    rec.play(a, "voice", 1, false);
    rec.play(b, "loop", 1, true);
    EXPECT_TRUE(rec.playing(a));
    clock.engine.stepSeconds(0.5f);
    rec.pauseAll();
    clock.engine.stepSeconds(5.0f); // paused time does not count
    EXPECT_TRUE(rec.playing(a));
    rec.resumeAll();
    // Half a second was heard before the pause, so this makes 1.1 s of the 1.0 s clip.
    clock.engine.stepSeconds(0.6f);
    EXPECT_FALSE(rec.playing(a));
    EXPECT_TRUE(rec.playing(b)); // loops go on
    // A play cuts off the voice's clip; an overlay sounds alongside and ends on its own.
    rec.play(a, "voice", 1, false);
    rec.overlay(a, "pop", 1);
    // Both the clip and the 0.25 s overlay are still sounding here, so one stop has to end them
    // together.
    rec.stop(a);
    EXPECT_FALSE(rec.playing(a));
    rec.overlay(a, "pop", 1);
    EXPECT_TRUE(rec.playing(a));
    clock.engine.stepSeconds(0.3f);
    EXPECT_FALSE(rec.playing(a));
    rec.stop(b);
    EXPECT_FALSE(rec.playing(b));
    rec.setGain(0.3f);
    EXPECT_FLOAT_EQ(rec.gain(), 0.3f);
}

TEST(Recorder, MissingClipPlaysNothingAndLogsOnce) {
    engine::assets::Catalogue cat;
    cat.addClip({"click_1", "/nowhere/click_1.ogg"});
    cat.install();
    Recorder rec;
    const int v = rec.newVoice();
    // The log is shared by the whole process, so only the growth from here on is compared. Three
    // requests for the missing name may add one line.
    const size_t before = engine::log::count();
    rec.play(v, "no_such_clip", 1, false, "Tool");
    rec.play(v, "no_such_clip", 1, false, "Tool");
    rec.overlay(v, "no_such_clip", 1, "Tool");
    EXPECT_FALSE(rec.playing(v));
    ASSERT_EQ(engine::log::count(), before + 1);
    EXPECT_NE(engine::log::lines().back().find("\"no_such_clip\" played by Tool"),
              std::string::npos);
    EXPECT_EQ(rec.events().size(), 3u); // still what the game asked for
    // The catalogued path does not exist, so the length is supplied. The voice that was asked for
    // a missing clip must still be usable.
    rec.setClipSeconds("click_1", 0.1);
    rec.play(v, "click_1", 1, false);
    EXPECT_TRUE(rec.playing(v));
    // cat dies with this scope, so the lookup is cleared before a later test can ask it for a
    // clip.
    engine::assets::setLookup(nullptr);
}

namespace {

// OpenAL Soft reads its configuration once per process, so each device test runs in a fresh
// child process with its own configuration file.
void useOpenALConfig(const std::string& text) {
    const std::string path =
        ::testing::TempDir() + "salon_alsoft_" + std::to_string(::getpid()) + ".conf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // variable points OpenAL at it.
    std::ofstream(path) << text;
    ::setenv("ALSOFT_CONF", path.c_str(), 1);
}

// Runs in the child process, where each failed step ends with its own code from 10 to 18. The
// parent expects 0, so the code it reports tells which step failed.
[[noreturn]] void openALPlaysThroughTheWaveWriter() {
    const std::string wavOut = ::testing::TempDir() + "salon_openal_out.wav";
    // A file left by an earlier run could otherwise pass the peak check at the end.
    std::remove(wavOut.c_str());
    useOpenALConfig("[general]\ndrivers=wave\n[wave]\nfile=" + wavOut + "\n");
    engine::assets::Catalogue cat;
    cat.addClip({"beep", std::string(SALON_TEST_DIR) + "/render/fixtures/beep.ogg"});
    // The clip has to be in the shared catalogue, where the output looks names up, before the
    // first play.
    std::swap(cat, engine::assets::catalogue());
    if (!useDeviceOutput() || std::string(output().name()) != "openal") std::exit(10);
    AudioOutput& out = output();
    const int v = out.newVoice();
    out.play(v, "beep", 1, false, "Test");
    if (!out.playing(v)) std::exit(11);
    // The device mixes in real time; a 0.25 s clip ends well within two seconds.
    for (int i = 0; i < 200 && out.playing(v); ++i, out.update())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (out.playing(v)) std::exit(12);
    // Two one-shots overlap on one voice, and the single stop below has to silence both.
    out.overlay(v, "beep", 0.5f);
    out.overlay(v, "beep", 0.5f);
    if (!out.playing(v)) std::exit(13);
    out.stop(v);
    if (out.playing(v)) std::exit(14);
    // Looped, so the clip cannot run out by itself while the pause is checked. A paused voice
    // still counts as playing.
    out.play(v, "beep", 1, true);
    out.pauseAll();
    if (!out.paused() || !out.playing(v)) std::exit(15);
    out.resumeAll();
    out.setGain(0.5f);
    if (out.gain() != 0.5f) std::exit(16);
    // Lets go of the device before its file is read back. The reference out must not be used after
    // this.
    setOutput(nullptr);
    // The wave writer got the beep: some samples far from silence.
    Clip written;
    if (!loadClip(wavOut, written) || written.samples.empty()) std::exit(17);
    int16_t peak = 0;
    for (int16_t s : written.samples)
        peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
    std::exit(peak > 3000 ? 0 : 18);
}

// Also runs in a child. The named driver does not exist, so opening the device fails; codes 20 to
// 23 tell apart a false success, the wrong output, a wrong number of log lines and the wrong text.
[[noreturn]] void noDeviceFallsBackToTheRecorderWithOneLine() {
    useOpenALConfig("[general]\ndrivers=no_such_backend\n");
    const size_t before = engine::log::count();
    if (useDeviceOutput()) std::exit(20);
    if (std::string(output().name()) != "recorder") std::exit(21);
    if (engine::log::count() != before + 1) std::exit(22);
    if (engine::log::lines().back().find("recorded") == std::string::npos) std::exit(23);
    std::exit(0);
}

} // namespace

TEST(AudioOutput, OpenALPlaysClipsOneShotsStopAndPause) {
    // In this style the child starts the test program anew instead of continuing a fork, so no
    // OpenAL state from this process reaches it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(openALPlaysThroughTheWaveWriter(), ::testing::ExitedWithCode(0), "");
}

TEST(AudioOutput, NoDeviceFallsBackToTheRecorderWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(noDeviceFallsBackToTheRecorderWithOneLine(), ::testing::ExitedWithCode(0), "");
}
