// A clip's first play on the sound device waits for its samples from the decoding thread.
// The device is OpenAL Soft's null back end: it mixes in real time into nothing, so a run
// needs no sound card.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/assets/catalogue.h"
#include "engine/audio/openal/openal_output.h"
#include "engine/audio/output.h"
#include "engine/core/log.h"

using namespace engine::audio;

namespace {

size_t linesNaming(const std::string& text, size_t from) {
    size_t n = 0;
    const auto& lines = engine::log::lines();
    for (size_t i = from; i < lines.size(); ++i)
        n += lines[i].find(text) != std::string::npos;
    return n;
}

// Exits 0 when every step holds, else with the number of the step that failed.
[[noreturn]] void firstPlaysWaitForTheirSamples() {
    const std::string dir = ::testing::TempDir() + "salon_decode_" + std::to_string(::getpid());
    const std::string conf = dir + ".conf", broken = dir + "_broken.ogg";
    std::ofstream(conf) << "[general]\ndrivers=null\n";
    std::ofstream(broken) << "OggS but nothing a decoder can read";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    engine::assets::Catalogue cat;
    cat.addClip({"beep", std::string(SALON_TEST_DIR) + "/render/fixtures/beep.ogg"});
    cat.addClip({"broken", broken});
    cat.addClip({"late", std::string(SALON_TEST_DIR) + "/render/fixtures/beep.ogg"});
    std::swap(cat, engine::assets::catalogue());
    if (!useDeviceOutput() || std::string(output().name()) != "openal") std::exit(10);
    AudioOutput& out = output();
    const size_t before = engine::log::count();

    const int stopped = out.newVoice(), replaced = out.newVoice(), heard = out.newVoice();
    out.play(stopped, "beep", 1, true); // a loop: if its start were not cancelled it would
    out.overlay(stopped, "beep", 1);    // sound for ever
    out.stop(stopped);
    out.play(replaced, "beep", 1, true);
    out.play(replaced, "broken", 1, false); // the newer play wins; it cannot decode
    out.overlay(replaced, "broken", 1);
    out.play(heard, "beep", 0.5f, false);
    out.setVolume(heard, 1);
    if (out.playing(stopped)) std::exit(11);
    if (!out.playing(replaced) || !out.playing(heard)) std::exit(12); // waiting counts

    // The 0.25 s beep starts once its samples are in and ends within the device's real time.
    for (int i = 0; i < 300 && (out.playing(heard) || out.playing(replaced)); ++i) {
        out.update();
        if (out.playing(stopped)) std::exit(13);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (out.playing(heard)) std::exit(14);
    if (out.playing(replaced)) std::exit(15);
    out.update();
    if (out.playing(stopped)) std::exit(16);

    // The broken clip was logged once, however often it is asked for.
    out.play(replaced, "broken", 1, false);
    out.overlay(replaced, "broken", 1);
    out.update();
    if (out.playing(replaced)) std::exit(17);
    if (linesNaming("\"broken\"", before) != 1) std::exit(18);
    if (linesNaming("\"beep\"", before) != 0) std::exit(19);

    // Decoded once: later plays start from the kept buffer without waiting for an update.
    out.pauseAll();
    out.play(heard, "beep", 1, true);
    if (!out.playing(heard)) std::exit(20);
    out.resumeAll();
    out.stop(heard);
    if (out.playing(heard)) std::exit(21);

    // Shutting down with a decode in flight joins the worker.
    out.play(heard, "late", 1, false);
    setOutput(nullptr);
    std::remove(conf.c_str());
    std::remove(broken.c_str());
    std::exit(0);
}

} // namespace

TEST(SoundDecode, FirstPlaysWaitForTheirSamplesAndStopsCancelThem) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(firstPlaysWaitForTheirSamples(), ::testing::ExitedWithCode(0), "");
}
